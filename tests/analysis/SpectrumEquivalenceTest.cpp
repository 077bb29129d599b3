// The spectrum analyser against a plain reference of the same computation: mono
// mix, 2048-sample frames, Hann window, magnitudes from a direct double-precision
// DFT, interpolation at the 512 display points and attack/release smoothing.
// Whatever transform engine the build uses, the frames must agree.
#include "analysis/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

using namespace Quorvix;

namespace
{
using Frame = SpectrumAnalyser::Frame;
constexpr int frameSize = 2048;

class ReferenceSpectrum
{
public:
    explicit ReferenceSpectrum (double rate) : sampleRate (rate) {}

    // Returns true when the block completed a frame (at most one per block, as
    // the analyser does: a second fill in the same block is dropped).
    bool push (const juce::AudioBuffer<float>& block, Frame& out)
    {
        const auto channels = block.getNumChannels();
        bool ready = false;
        for (int j = 0; j < block.getNumSamples(); ++j)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += block.getSample (c, j);
            fifo[(size_t) fill++] = sum * (1.0f / (float) channels);
            if (fill == frameSize)
            {
                if (! ready)
                    frame = fifo;
                ready = true;
                fill = 0;
            }
        }
        if (ready)
            compute (out);
        return ready;
    }

private:
    double magnitude (const std::vector<float>& windowed, int bin)
    {
        auto& cached = magnitudes[(size_t) bin];
        if (cached < 0.0)
        {
            std::complex<double> sum;
            for (int n = 0; n < frameSize; ++n)
                sum += (double) windowed[(size_t) n] * twiddles[(size_t) ((bin * n) % frameSize)];
            cached = std::abs (sum);
        }
        return cached;
    }

    void compute (Frame& out)
    {
        std::vector<float> windowed (frame);
        window.multiplyWithWindowingTable (windowed.data(), (size_t) frameSize);
        std::fill (magnitudes.begin(), magnitudes.end(), -1.0);

        // A float transform's rounding error in any bin is bounded by a small
        // fraction of the whole spectrum's energy (by Parseval, sqrt (N) times the
        // frame's norm), not of the bin's own magnitude.
        double energy = 0.0;
        for (auto x : windowed)
            energy += (double) x * x;
        frameNorm = (float) (std::sqrt (energy * frameSize) / frameSize);

        const auto lo = std::log10 (20.0), hi = std::log10 (400.0);
        for (int i = 0; i < SpectrumAnalyser::numPoints; ++i)
        {
            const auto f = std::pow (10.0, (i / 511.0) * (hi - lo) + lo);
            const auto pos = f / (sampleRate * 0.5) * 1024.0;
            const auto k = juce::jlimit (0, 1022, (int) pos);
            const auto t = (float) (pos - k);
            const auto a = (float) magnitude (windowed, k) * (1.0f / 2048.0f);
            const auto b = (float) magnitude (windowed, k + 1) * (1.0f / 2048.0f);
            const auto m = a + (b - a) * t;
            auto& s = smoothed[(size_t) i];
            s = m > s ? s + (m - s) * 0.4f : s * 0.85f;
            out[(size_t) i] = s;
        }
    }

    static std::vector<std::complex<double>> makeTwiddles()
    {
        std::vector<std::complex<double>> table ((size_t) frameSize);
        for (int n = 0; n < frameSize; ++n)
            table[(size_t) n] = std::polar (1.0, -juce::MathConstants<double>::twoPi * n / frameSize);
        return table;
    }

    double sampleRate;
    std::vector<std::complex<double>> twiddles = makeTwiddles();
    std::vector<double> magnitudes = std::vector<double> ((size_t) frameSize);
    juce::dsp::WindowingFunction<float> window { (size_t) frameSize, juce::dsp::WindowingFunction<float>::hann };
    std::vector<float> fifo = std::vector<float> ((size_t) frameSize);
    std::vector<float> frame;
    int fill = 0;
    Frame smoothed {};

public:
    float frameNorm = 0.0f; // the last frame's spectral norm, scaled as the points
};

using Signal = std::function<float (int64_t n, int channel)>;

struct Case
{
    const char* what;
    double sampleRate;
    int blockSize;
    Signal signal;
};

Signal sineAt (double frequency, double rate, float amplitude)
{
    return [=] (int64_t n, int) {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) n / rate);
    };
}

// The test asks for samples in order, so one generator serves both channels.
Signal noise (float amplitude)
{
    auto random = std::make_shared<juce::Random> (11);
    return [=] (int64_t, int) { return amplitude * (random->nextFloat() * 2.0f - 1.0f); };
}
} // namespace

TEST (SpectrumEquivalence, FramesMatchTheReference)
{
    // Noise, then a sine, then silence: rising, steady and decaying smoothing.
    auto sequence = [] (Signal first, Signal second) -> Signal {
        return [=] (int64_t n, int c) {
            const auto third = (int64_t) 12 * frameSize;
            return n < 6 * frameSize ? first (n, c) : n < third ? second (n, c) : 0.0f;
        };
    };
    const Case cases[] = {
        { "48 kHz, 64-sample blocks", 48000.0, 64, sequence (noise (0.5f), sineAt (50.0, 48000.0, 0.8f)) },
        { "44.1 kHz, odd blocks", 44100.0, 63, sequence (sineAt (250.0, 44100.0, 0.3f), noise (0.1f)) },
        { "48 kHz, one sample at a time", 48000.0, 1, sequence (sineAt (93.75, 48000.0, 0.5f), noise (0.2f)) },
        { "48 kHz, blocks longer than a frame", 48000.0, 5000, sequence (noise (0.5f), sineAt (399.0, 48000.0, 0.5f)) },
        { "1 kHz: the points read high bins", 1000.0, 100, sequence (noise (0.5f), sineAt (380.0, 1000.0, 0.5f)) },
        { "384 kHz", 384000.0, 512, sequence (sineAt (30.0, 384000.0, 0.9f), noise (0.5f)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpectrumAnalyser analyser;
        analyser.prepare (c.sampleRate);
        ReferenceSpectrum reference (c.sampleRate);

        juce::AudioBuffer<float> block (2, c.blockSize);
        int frames = 0;
        float largestNorm = 0.0f;
        for (int64_t start = 0; start < (int64_t) 16 * frameSize; start += c.blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    block.setSample (ch, i, c.signal (start + i, ch));
            analyser.pushBlock (block);

            Frame expected {}, actual {};
            const auto referenceReady = reference.push (block, expected);
            ASSERT_EQ (analyser.fetchFrame (actual.data()), referenceReady) << "at sample " << start;
            if (! referenceReady)
                continue;
            ++frames;

            // The smoothing memory carries earlier frames' errors along, decaying.
            largestNorm = juce::jmax (largestNorm, reference.frameNorm);
            const auto tolerance = 2.0e-6f * largestNorm + 1.0e-12f;
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR (actual[i], expected[i], tolerance) << "point " << i << ", frame " << frames;
        }
        EXPECT_GE (frames, 6);
    }
}
