#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/BiquadBank.h"
#include "analysis/Levels.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Quorvix
{
// The coefficients of a band-pass made of a high-pass followed by a low-pass.
// The capture runs both stages in its biquad banks; these are what it loads
// into them.
struct BandFilter
{
    juce::dsp::IIR::Coefficients<float> highPass;
    juce::dsp::IIR::Coefficients<float> lowPass;
};

// The last eight seconds of the unprocessed input: the mono mix, three band
// signals and the narrow band-pass signals, all written at the same index.
struct CaptureRings
{
    std::vector<float> broadband;
    std::vector<float> sub;
    std::vector<float> lowMid;
    std::vector<float> reference;
    std::array<std::vector<float>, numNarrowBands> bands;
};

// Measures the first filled samples of a capture for the given target and
// turns them into a finished, valid result. required is the length of a full
// analysis; fewer samples lower the confidence.
AnalysisResult analyseCapture (const CaptureRings& rings, int filled, int required, TargetMode mode);

// What the audio thread publishes after each block, packed into one atomic word
// so that a restart requested by finish() can never be undone by a block that is
// running at the same moment: a block publishes with a compare-and-swap that
// fails once the generation has moved on.
//   bits 0..31  captured samples, bit 32 analysis done, bits 33..63 generation
class CaptureStatus
{
public:
    struct Fields
    {
        std::uint32_t generation = 0;
        int captured = 0;
        bool done = false;
    };

    static std::uint64_t pack (Fields f) noexcept
    {
        return (static_cast<std::uint64_t> (f.generation & 0x7fffffffu) << 33)
               | (f.done ? (std::uint64_t { 1 } << 32) : 0u)
               | static_cast<std::uint32_t> (f.captured);
    }
    static Fields unpack (std::uint64_t w) noexcept
    {
        return { static_cast<std::uint32_t> (w >> 33), static_cast<int> (static_cast<std::uint32_t> (w)),
                 ((w >> 32) & 1u) != 0 };
    }

    std::atomic<std::uint64_t> word { 0 };
};

// Read-only views of one field of the capture status, usable like an atomic.
struct AnalysisDoneFlag
{
    const CaptureStatus& status;
    bool load (std::memory_order order = std::memory_order_acquire) const noexcept
    {
        return CaptureStatus::unpack (status.word.load (order)).done;
    }
    operator bool() const noexcept { return load(); }
};

struct CapturedSampleCount
{
    const CaptureStatus& status;
    int load (std::memory_order order = std::memory_order_acquire) const noexcept
    {
        return CaptureStatus::unpack (status.word.load (order)).captured;
    }
    operator int() const noexcept { return load(); }
};

// Listens to the unprocessed input on the audio thread, keeps eight seconds of
// it, raises analysisDone once enough usable audio is there, and on the message
// thread turns the capture into an AnalysisResult (finish).
class LowEndAnalyser
{
public:
    static constexpr int maxCaptureBlock = 8192;
    static constexpr double ringSeconds = 8.0;
    static constexpr int minAnalysisSamples = 512;

    LowEndAnalyser();

    // Host thread, never while pushBlock runs. Allocates.
    void prepare (double sampleRate, double requiredSeconds);
    // Host thread, never while pushBlock runs: empties the capture; the stored
    // result stays.
    void reset();

    // Audio thread: captures one block and runs the readiness test. No locks, no
    // allocation.
    void pushBlock (const juce::AudioBuffer<float>& block) noexcept;

    // Any thread: captured samples over required samples, 0..1.
    float getProgress() const noexcept;

    // Message thread: measures the capture for the given target, stores the
    // result when at least minAnalysisSamples were captured, lowers the done flag
    // and restarts the capture.
    void finish (TargetMode mode);

    // Any thread but the audio thread: a copy of the last stored result.
    AnalysisResult getResult() const;

    std::array<BandFilter, 3> bandFilters;
    CaptureRings rings;
    int writeIndex = 0;    // audio thread's own
    int filledSamples = 0; // audio thread's own; published as capturedSamples
    std::array<juce::dsp::IIR::Coefficients<float>, numNarrowBands> bandPassFilters;
    std::atomic<int> requiredSamples { 0 };
    mutable juce::ReadWriteLock resultLock;
    AnalysisResult result;

private:
    CaptureStatus status;

public:
    const CapturedSampleCount capturedSamples { status };
    const AnalysisDoneFlag analysisDone { status };
    std::atomic<int> capacitySamples { 0 };

private:
    void restartCapture() noexcept;
    void clearCaptureLocked();
    bool readyForAnalysis (int filled, int required, int capacity) const noexcept;

    // Running sums of squares of the broadband, sub, low-mid and reference rings
    // over the captured samples, so the readiness test costs O(1) per block.
    std::array<double, 4> sumOfSquares {};
    std::uint32_t audioGeneration = 0;

    // The filters, as lanes. The first bank runs the narrow band-passes (lane k
    // is band k) and the high-pass stages of the three bands (lanes
    // numNarrowBands + band) on the mono mix; the second runs the three low-pass
    // stages (lane = band), each fed with its band's high-pass output. Lanes
    // past those are padding without coefficients: they put out zeros, and the
    // last low-pass lane reads the first padding lane.
    static constexpr int firstHighPassLane = numNarrowBands;
    BiquadBank<24> firstStages;
    BiquadBank<4> lowPassStages;
    static_assert (firstHighPassLane + decltype (lowPassStages)::numLanes <= decltype (firstStages)::numLanes,
                   "the low-pass bank reads one first-stage lane per lane");

    // Captures samples [start, start + n) of the block into the rings from index
    // w on; n is at most captureChunk and at most the capacity.
    void prefetchRings (int from, int count, int capacity) noexcept;
    void captureChunkAt (const juce::AudioBuffer<float>& block, int start, int n, int w, int capacity,
                         bool keepSums, int firstOverwrite) noexcept;

    // Work areas for one chunk of a block: the mono mix, and the outputs of both
    // banks as frames (all lanes of one sample side by side).
    static constexpr int captureChunk = 64;
    static constexpr size_t firstLanes = decltype (firstStages)::numLanes;
    static constexpr size_t bandLanes = decltype (lowPassStages)::numLanes;
    alignas (16) std::array<float, captureChunk> monoScratch {};
    alignas (16) std::array<float, firstLanes * captureChunk> firstStageFrames {};
    alignas (16) std::array<float, bandLanes * captureChunk> bandFrames {};

    // prepare and reset resize or clear the rings; finish reads them. None of them
    // runs on the audio thread, but a host may prepare while the editor's timer
    // finishes an analysis.
    std::mutex storageMutex;

    JUCE_DECLARE_NON_COPYABLE (LowEndAnalyser)
};
} // namespace Quorvix
