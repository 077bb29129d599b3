#pragma once

#include "analysis/RealFft.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace Quorvix
{
// Smoothed magnitude spectrum of an audio stream at 512 log-spaced points from
// 20 Hz to 400 Hz, one frame per 2048 samples. The audio thread publishes frames
// through three buffers (one it writes, one waiting, one the reader holds), so a
// fetched frame is always one whole frame and neither side ever waits.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numPoints = 512;
    static constexpr float minFrequency = 20.0f;
    static constexpr float maxFrequency = 400.0f;
    static constexpr float attack = 0.4f;
    static constexpr float release = 0.85f;

    using Frame = std::array<float, numPoints>;

    SpectrumAnalyser();

    // Host thread, never while pushBlock runs.
    void prepare (double newSampleRate);

    // Audio thread.
    void pushBlock (const juce::AudioBuffer<float>& block) noexcept;

    // Reader (message) thread: copies the newest whole frame that was not fetched
    // yet and returns true, or returns false and leaves destination alone.
    bool fetchFrame (float* destination) noexcept;

    // A frame waits that fetchFrame has not taken yet.
    bool isFrameReady() const noexcept { return (handover.load (std::memory_order_acquire) & freshBit) != 0; }

    // Frequency of display point i.
    static double pointFrequency (int index) noexcept;

    // The transform the frames are computed with.
    const RealFft& transform() const noexcept { return fft; }

private:
    void computeFrame() noexcept;
    void mapToDisplayPoints (const float* magnitudes, float* frame) noexcept;
    void publish() noexcept;
    void updateBinPositions() noexcept;

    double sampleRate = 44100.0;
    RealFft fft { fftSize }; // its input holds the frame waiting to be transformed
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann };
    std::array<float, 2 * fftSize> fifo {};
    std::array<float, fftSize / 2 + 1> binMagnitudes {};
    int fifoIndex = 0;
    bool nextBlockReady = false;
    Frame outputFrame {};
    Frame smoothedFrame {};

    // Bin position of each display point, split into index and fraction.
    std::array<int, numPoints> pointBin {};
    std::array<float, numPoints> pointFraction {};
    int highestBin = 1; // the highest bin any point reads

    // Hand-over: the audio thread writes frames[backIndex], then swaps it with the
    // waiting buffer named in `handover` and marks it fresh; the reader swaps its
    // own buffer with the waiting one when it is fresh.
    static constexpr int indexMask = 3;
    static constexpr int freshBit = 4;
    std::array<Frame, 3> frames {};
    std::atomic<int> handover { 1 };
    int backIndex = 0;  // audio thread
    int frontIndex = 2; // reader thread
};
} // namespace Quorvix
