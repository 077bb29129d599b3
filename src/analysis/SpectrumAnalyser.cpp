/*
 * Turns the audio stream into display frames. pushBlock averages the channels into a FIFO and
 * copies each full 2048-sample frame into the transform's input. computeFrame then windows and
 * transforms that input, takes the low bins' magnitudes, maps them onto the log-spaced points with
 * smoothing and publishes the result. updateBinPositions must run whenever the sample rate
 * changes, because the point-to-bin tables depend on it. fetchFrame on the reader side trades
 * buffers with publish through the single atomic handover word.
 */
#include "analysis/SpectrumAnalyser.h"

#include <cmath>
#include <complex>

namespace Quorvix
{
SpectrumAnalyser::SpectrumAnalyser()
{
    updateBinPositions();
}

double SpectrumAnalyser::pointFrequency (int index) noexcept
{
    const auto lo = std::log10 (static_cast<double> (minFrequency));
    const auto hi = std::log10 (static_cast<double> (maxFrequency));
    // Points are spaced evenly in log frequency: index 0 gives 20 Hz and index 511 gives 400 Hz. A
    // fraction of one half would give the geometric mean, about 89.4 Hz.
    return std::pow (10.0, (static_cast<double> (index) / (numPoints - 1)) * (hi - lo) + lo);
}

void SpectrumAnalyser::updateBinPositions() noexcept
{
    const auto nyquist = sampleRate * 0.5;
    for (int i = 0; i < numPoints; ++i)
    {
        // At 44100 Hz the 400 Hz point lands at 400 / 22050 * 1024 ≈ 18.58, which is bin 18 with
        // fraction 0.58. The clamp keeps k + 1 inside the 1025 bins.
        const auto pos = pointFrequency (i) / nyquist * (fftSize / 2);
        const auto k = juce::jlimit (0, fftSize / 2 - 2, static_cast<int> (pos));
        pointBin[(size_t) i] = k;
        pointFraction[(size_t) i] = static_cast<float> (pos - k);
    }
    // Points rise with i, so the last one reads the highest bin.
    highestBin = pointBin[(size_t) numPoints - 1] + 1;
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    updateBinPositions();
    fifo.fill (0.0f);
    std::fill (fft.input(), fft.input() + fftSize, 0.0f);
    binMagnitudes.fill (0.0f);
    outputFrame.fill (0.0f);
    smoothedFrame.fill (0.0f);
    fifoIndex = 0;
    nextBlockReady = false;
    // Clears only the fresh bit and keeps the waiting buffer's index, so the reader takes no frame
    // from before the reset.
    handover.fetch_and (indexMask, std::memory_order_acq_rel);
}

void SpectrumAnalyser::pushBlock (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    const auto scale = 1.0f / static_cast<float> (numChannels);
    const auto* const* channels = block.getArrayOfReadPointers();
    for (int j = 0; j < numSamples; ++j)
    {
        float sum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            sum += channels[c][j];

        // Only the first fftSize entries of fifo are ever written, and successive frames do not
        // overlap.
        fifo[(size_t) fifoIndex++] = sum * scale;
        if (fifoIndex == fftSize)
        {
            // A frame that fills while the previous one still waits is dropped.
            if (! nextBlockReady)
            {
                std::copy (fifo.begin(), fifo.begin() + fftSize, fft.input());
                nextBlockReady = true;
            }
            fifoIndex = 0;
        }
    }

    // Runs at most once per block, after the loop, on the first frame that filled during it.
    if (nextBlockReady)
    {
        computeFrame();
        nextBlockReady = false;
    }
}

void SpectrumAnalyser::computeFrame() noexcept
{
    window.multiplyWithWindowingTable (fft.input(), (size_t) fftSize);
    fft.perform();

    // The display points read only the lowest bins, so only their magnitudes are
    // taken, without a square root for each of the other thousand bins.
    const auto* bins = fft.bins();
    for (int k = 0; k <= highestBin; ++k)
        binMagnitudes[(size_t) k] = std::abs (bins[k]);

    mapToDisplayPoints (binMagnitudes.data(), outputFrame.data());
    publish();
}

void SpectrumAnalyser::mapToDisplayPoints (const float* magnitudes, float* frame) noexcept
{
    constexpr float magnitudeScale = 1.0f / static_cast<float> (fftSize);
    for (size_t i = 0; i < (size_t) numPoints; ++i)
    {
        const auto k = (size_t) pointBin[i];
        const auto t = pointFraction[i];
        // Magnitudes are divided by fftSize and interpolated linearly between bin k and k + 1 by
        // the point's fraction.
        const auto a = magnitudes[k] * magnitudeScale;
        const auto b = magnitudes[k + 1] * magnitudeScale;
        const auto m = a + (b - a) * t;

        // A rising value closes 40% of the gap each frame, and a falling one decays by 0.85. From
        // 0, a jump to 1 reads 0.4, and a drop back to 0 then reads 0.34.
        auto s = smoothedFrame[i];
        if (m > s)
            s = s + (m - s) * attack;
        else
            s = s * release;

        // Non-finite input would otherwise stay in the smoothing memory for good.
        if (! std::isfinite (s))
            s = 0.0f;

        smoothedFrame[i] = s;
        frame[i] = s;
    }
}

void SpectrumAnalyser::publish() noexcept
{
    frames[(size_t) backIndex] = outputFrame;
    // The three indices stay distinct. Starting with back 0, waiting 1 and reader 2, a publish
    // leaves handover at 0 | freshBit and back at 1. The reader's exchange then takes 0 and leaves
    // 2 waiting, unmarked.
    const auto previous = handover.exchange (backIndex | freshBit, std::memory_order_acq_rel);
    backIndex = previous & indexMask;
}

bool SpectrumAnalyser::fetchFrame (float* destination) noexcept
{
    if ((handover.load (std::memory_order_acquire) & freshBit) == 0)
        return false;

    const auto previous = handover.exchange (frontIndex, std::memory_order_acq_rel);
    frontIndex = previous & indexMask;
    std::copy (frames[(size_t) frontIndex].begin(), frames[(size_t) frontIndex].end(), destination);
    return true;
}
} // namespace Quorvix
