#include "analysis/LowEndAnalyser.h"

#include "analysis/AnalysisRules.h"
#include "analysis/FilterFrequency.h"

#include <cmath>

namespace Quorvix
{
namespace
{
constexpr float bandFilterQ = 0.707f;
constexpr float narrowBandQ = 3.0f;
constexpr float readyBroadbandDb = -30.0f;
constexpr float readySpread = 0.2f;

struct BandEdges
{
    float highPass, lowPass;
};
constexpr std::array<BandEdges, 3> bandEdges { { { 30.0f, 120.0f }, { 150.0f, 350.0f }, { 400.0f, 800.0f } } };

inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

inline void storeShared (float& slot, float value) noexcept
{
    std::atomic_ref<float> (slot).store (value, std::memory_order_relaxed);
}

// Stores n values, stride apart, into the ring from index w on, wrapping at the
// ring's end (n is never more than the ring holds).
void storeRun (float* ring, int capacity, int w, const float* values, int stride, int n) noexcept
{
    const auto head = juce::jmin (n, capacity - w);
    for (int j = 0; j < head; ++j)
        storeShared (ring[w + j], values[(std::ptrdiff_t) j * stride]);
    for (int j = head; j < n; ++j)
        storeShared (ring[j - head], values[(std::ptrdiff_t) j * stride]);
}

float spreadOf (float a, float b, float c) noexcept
{
    return juce::jmax (a, b, c) - juce::jmin (a, b, c);
}
} // namespace

AnalysisResult analyseCapture (const CaptureRings& captured, int filled, int required, TargetMode mode)
{
    AnalysisResult r;
    r.levelDb[0] = sharedRmsDecibels (captured.broadband, filled);
    r.levelDb[1] = sharedRmsDecibels (captured.sub, filled);
    r.levelDb[2] = sharedRmsDecibels (captured.lowMid, filled);
    r.levelDb[3] = sharedRmsDecibels (captured.reference, filled);

    const auto s = relativeBandLevel (r.levelDb[1], r.levelDb[0]);
    const auto m = relativeBandLevel (r.levelDb[2], r.levelDb[0]);
    const auto ref = relativeBandLevel (r.levelDb[3], r.levelDb[0]);
    r.subRelative = s;
    r.lowMidRelative = m;
    r.referenceRelative = ref;
    r.severity = severityOf (s, m, ref);
    r.confidence = confidenceLevel (r.levelDb[0], filled, required, spreadOf (s, m, ref));
    r.lowEndClass = classifyLowEnd (s, m, mode);

    if (r.lowEndClass == static_cast<int> (LowEndClass::strongSub)
        || r.lowEndClass == static_cast<int> (LowEndClass::mudAndSub))
    {
        float gain = 0.0f;
        float q = 1.4f;
        const auto frequency = findPeak (captured, filled, r.levelDb[1], r.levelDb[0], gain, q);
        if (frequency > 0.0f)
        {
            r.peakFrequency = frequency;
            r.peakGainDb = gain;
            r.peakQ = q;
            r.hasPeak = true;
        }
    }

    suggestSettings (r, mode);
    buildResultTexts (r);
    r.valid = true;
    return r;
}

LowEndAnalyser::LowEndAnalyser() = default;

void LowEndAnalyser::prepare (double sampleRate, double requiredSeconds)
{
    const std::scoped_lock lock (storageMutex);

    const auto required = static_cast<int> (sampleRate * requiredSeconds);
    const auto capacity = static_cast<int> (sampleRate * ringSeconds);

    for (auto* ring : { &rings.broadband, &rings.sub, &rings.lowMid, &rings.reference })
        ring->assign ((size_t) juce::jmax (0, capacity), 0.0f);

    // Coefficients are built for the sample rate as a float, as the filters use it.
    // The lanes take the framework's normalised values as they are, so that they
    // compute exactly what a juce::dsp::IIR::Filter with these coefficients would.
    const auto rate = static_cast<double> (static_cast<float> (sampleRate));
    for (size_t i = 0; i < bandFilters.size(); ++i)
    {
        auto& band = bandFilters[i];
        band.highPass = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
            rate, heldBelowNyquist (bandEdges[i].highPass, rate), bandFilterQ);
        band.lowPass = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (
            rate, heldBelowNyquist (bandEdges[i].lowPass, rate), bandFilterQ);
        firstStages.setCoefficients (firstHighPassLane + (int) i, band.highPass.getRawCoefficients());
        lowPassStages.setCoefficients ((int) i, band.lowPass.getRawCoefficients());
    }

    for (int k = 0; k < numNarrowBands; ++k)
    {
        auto& coefficients = bandPassFilters[(size_t) k];
        coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (
            rate, heldBelowNyquist (narrowBandCentre (k), rate), narrowBandQ);
        firstStages.setCoefficients (k, coefficients.getRawCoefficients());
        rings.bands[(size_t) k].assign ((size_t) juce::jmax (0, capacity), 0.0f);
    }
    firstStages.reset();
    lowPassStages.reset();

    requiredSamples.store (juce::jmax (0, required), std::memory_order_relaxed);
    capacitySamples.store (juce::jmax (0, capacity), std::memory_order_relaxed);
    clearCaptureLocked();
}

void LowEndAnalyser::reset()
{
    const std::scoped_lock lock (storageMutex);
    clearCaptureLocked();
}

void LowEndAnalyser::clearCaptureLocked()
{
    for (auto* ring : { &rings.broadband, &rings.sub, &rings.lowMid, &rings.reference })
        std::fill (ring->begin(), ring->end(), 0.0f);
    for (auto& ring : rings.bands)
        std::fill (ring.begin(), ring.end(), 0.0f);

    // Not concurrent with pushBlock: the audio thread's own counters can be
    // cleared here directly.
    writeIndex = 0;
    filledSamples = 0;
    sumOfSquares = {};
    restartCapture();
    audioGeneration = CaptureStatus::unpack (status.word.load (std::memory_order_relaxed)).generation;
}

void LowEndAnalyser::restartCapture() noexcept
{
    // A new generation with nothing captured and the flag lowered. The audio
    // thread empties its counters when it sees the new generation at its next
    // block, and a block still running on the old one cannot publish over this.
    auto current = status.word.load (std::memory_order_relaxed);
    for (;;)
    {
        const auto fields = CaptureStatus::unpack (current);
        const auto next = CaptureStatus::pack ({ fields.generation + 1, 0, false });
        if (status.word.compare_exchange_weak (current, next, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    }
}

bool LowEndAnalyser::readyForAnalysis (int filled, int required, int capacity) const noexcept
{
    if (filled >= capacity)
        return true;

    const auto broadband = decibelsFromSumOfSquares (sumOfSquares[0], filled);
    const auto lowMid = decibelsFromSumOfSquares (sumOfSquares[2], filled);
    const auto reference = decibelsFromSumOfSquares (sumOfSquares[3], filled);
    const auto sub = broadband > -60.0f ? decibelsFromSumOfSquares (sumOfSquares[1], filled) : -60.0f;

    const auto s = relativeBandLevel (sub, broadband);
    const auto m = relativeBandLevel (lowMid, broadband);
    const auto r = relativeBandLevel (reference, broadband);
    const auto fraction = static_cast<float> (filled) / static_cast<float> (juce::jmax (required, 1));

    return fraction >= 1.0f && broadband > readyBroadbandDb && spreadOf (s, m, r) > readySpread;
}

void LowEndAnalyser::prefetchRings (int from, int count, int capacity) noexcept
{
    // Asks for the cache lines that the next chunk (of this block or the next)
    // will write, one chunk ahead: once the rings are full they are far larger
    // than any cache, and their misses then overlap with the filtering instead
    // of stalling the stores.
    const auto end = juce::jmin (from + count, capacity);
    for (int i = from; i < end; i += 16)
    {
        __builtin_prefetch (rings.broadband.data() + i, 1, 2);
        __builtin_prefetch (rings.sub.data() + i, 1, 2);
        __builtin_prefetch (rings.lowMid.data() + i, 1, 2);
        __builtin_prefetch (rings.reference.data() + i, 1, 2);
        for (auto& ring : rings.bands)
            __builtin_prefetch (ring.data() + i, 1, 2);
    }
}

void LowEndAnalyser::captureChunkAt (const juce::AudioBuffer<float>& block, int start, int n, int w, int capacity,
                                     bool keepSums, int firstOverwrite) noexcept
{
    // Mono mix; samples that are not finite are captured as silence.
    const auto numChannels = block.getNumChannels();
    const auto gain = 1.0f / static_cast<float> (juce::jmax (numChannels, 1));
    auto* mono = monoScratch.data();
    std::fill (mono, mono + n, 0.0f);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* x = block.getReadPointer (c, start);
        for (int j = 0; j < n; ++j)
            mono[j] += x[j] * gain;
    }
    for (int j = 0; j < n; ++j)
        mono[j] = finiteOrZero (mono[j]);

    // All filters run as lanes, sample by sample: the narrow band-passes and
    // the bands' high-pass stages on the mono mix, then the low-pass stages on
    // the high-pass outputs.
    auto* first = firstStageFrames.data();
    auto* bands = bandFrames.data();
    firstStages.processShared (mono, first, n);
    lowPassStages.processLanes (first + firstHighPassLane, (int) firstLanes, bands, n);

    float* const wideRings[] = { rings.broadband.data(), rings.sub.data(), rings.lowMid.data(), rings.reference.data() };

    // Running sums of squares of the four wide rings: a sample that overwrites
    // an old one (from index firstOverwrite of this chunk on; negative when the
    // ring was already full) takes the old one's square out first. The four sums
    // are independent chains, so they advance together.
    if (keepSums)
    {
        auto sums = sumOfSquares;
        auto slot = w;
        for (int j = 0; j < n; ++j)
        {
            const float values[4] = { mono[j], bands[(size_t) j * bandLanes], bands[(size_t) j * bandLanes + 1],
                                      bands[(size_t) j * bandLanes + 2] };
            const auto overwrites = j >= firstOverwrite;
            for (size_t r = 0; r < 4; ++r)
            {
                if (overwrites)
                {
                    const auto old = wideRings[r][slot];
                    sums[r] -= static_cast<double> (old) * old;
                }
                sums[r] += static_cast<double> (values[r]) * values[r];
            }
            if (++slot == capacity)
                slot = 0;
        }
        sumOfSquares = sums;
    }

    // Each ring is written in its own pass, as one sequential run that wraps at
    // most once: with twenty-three rings of eight seconds, writing them side by
    // side sample by sample would touch twenty-three far-apart cache lines per
    // sample, which costs far more than the filtering once the rings are full.
    storeRun (wideRings[0], capacity, w, mono, 1, n);
    for (size_t band = 0; band < 3; ++band)
        storeRun (wideRings[band + 1], capacity, w, bands + band, (int) bandLanes, n);
    for (size_t k = 0; k < (size_t) numNarrowBands; ++k)
        storeRun (rings.bands[k].data(), capacity, w, first + k, (int) firstLanes, n);
}

void LowEndAnalyser::pushBlock (const juce::AudioBuffer<float>& block) noexcept
{
    const auto required = requiredSamples.load (std::memory_order_relaxed);
    if (required <= 0)
        return;

    const auto numSamples = block.getNumSamples();
    if (numSamples > maxCaptureBlock)
        return;

    auto published = status.word.load (std::memory_order_acquire);
    const auto atStart = CaptureStatus::unpack (published);
    if (atStart.generation != audioGeneration)
    {
        // finish() asked for a new capture since the last block.
        audioGeneration = atStart.generation;
        writeIndex = 0;
        filledSamples = 0;
        sumOfSquares = {};
    }
    const auto capacity = capacitySamples.load (std::memory_order_relaxed);
    if (capacity <= 0)
        return;

    // The block is captured in chunks, so that the work areas stay small enough
    // to live in the first-level cache whatever the block size. A chunk never
    // exceeds the ring, so each ring slot is visited at most once per chunk.
    // The running sums feed only the readiness test, which runs only while the
    // done flag is down; once it is up they are dead until the capture restarts
    // (which clears them), so they are not kept up then.
    const auto keepSums = ! atStart.done;
    const auto chunkLimit = juce::jmin (captureChunk, capacity);
    const auto filledBefore = filledSamples;
    auto w = writeIndex;
    int lastChunkLength = 0;
    for (int start = 0; start < numSamples; start += lastChunkLength)
    {
        lastChunkLength = juce::jmin (chunkLimit, numSamples - start);
        prefetchRings ((w + lastChunkLength) % capacity, chunkLimit, capacity);
        captureChunkAt (block, start, lastChunkLength, w, capacity, keepSums, capacity - filledBefore - start);
        w += lastChunkLength;
        if (w >= capacity)
            w -= capacity;
    }

    writeIndex = w;
    filledSamples = (int) juce::jmin ((juce::int64) capacity, (juce::int64) filledBefore + numSamples);

    if (numSamples > 0)
    {
        // A filter fed with an extreme value can overflow into inf or NaN and
        // would then stay there; a filter whose last output of the block is not
        // finite has its state cleared, so the capture recovers with the next
        // block. A band is judged by its final output and clears both stages.
        const auto last = (size_t) lastChunkLength - 1;
        for (int band = 0; band < (int) bandFilters.size(); ++band)
        {
            if (! std::isfinite (bandFrames[last * bandLanes + (size_t) band]))
            {
                firstStages.resetLane (firstHighPassLane + band);
                lowPassStages.resetLane (band);
            }
        }
        for (int k = 0; k < numNarrowBands; ++k)
            if (! std::isfinite (firstStageFrames[last * firstLanes + (size_t) k]))
                firstStages.resetLane (k);
        for (auto& sum : sumOfSquares)
            if (! std::isfinite (sum))
                sum = 0.0;
    }

    // The readiness test only ever raises the flag, so it is skipped while the
    // flag is up.
    const auto raise = ! atStart.done && filledSamples >= required
                       && readyForAnalysis (filledSamples, required, capacity);

    // Publish, unless finish() restarted the capture while this block ran.
    for (;;)
    {
        const auto now = CaptureStatus::unpack (published);
        if (now.generation != audioGeneration)
            return;
        const auto next = CaptureStatus::pack ({ audioGeneration, filledSamples, now.done || raise });
        if (status.word.compare_exchange_weak (published, next, std::memory_order_release, std::memory_order_acquire))
            return;
    }
}

float LowEndAnalyser::getProgress() const noexcept
{
    const auto capacity = capacitySamples.load (std::memory_order_relaxed);
    const auto required = requiredSamples.load (std::memory_order_relaxed);
    if (capacity <= 0 || required <= 0)
        return 0.0f;
    const auto p = static_cast<float> (capturedSamples.load()) / static_cast<float> (required);
    return juce::jlimit (0.0f, 1.0f, p);
}

void LowEndAnalyser::finish (TargetMode mode)
{
    const std::scoped_lock lock (storageMutex);

    // Samples up to the published count are complete; the acquire makes them
    // visible here.
    const auto filled = capturedSamples.load (std::memory_order_acquire);
    if (filled < minAnalysisSamples)
    {
        restartCapture();
        return;
    }

    const auto r = analyseCapture (rings, filled, requiredSamples.load (std::memory_order_relaxed), mode);

    {
        const juce::ScopedWriteLock writeLock (resultLock);
        result = r;
    }

    // Lowering the flag and restarting are one step, so the flag cannot come
    // back up from the capture that was just measured.
    restartCapture();
}

AnalysisResult LowEndAnalyser::getResult() const
{
    const juce::ScopedReadLock readLock (resultLock);
    return result;
}
} // namespace Quorvix
