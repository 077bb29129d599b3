#pragma once

// The demo's test material: a few seconds of a bass-heavy mix at 48 kHz, low
// sines (a 50 Hz sub, a 110 Hz bass, a 250 Hz body) under a wash of noise, with a
// slow pulse so that it is loud and varied like real music.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Quorvix::Demo
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 6.0;

inline juce::AudioBuffer<float> makeDemoSignal()
{
    const auto length = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (2026);
    const auto twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto pulse = 0.6 + 0.4 * std::sin (twoPi * 2.0 * t); // two beats a second
        const auto tone = 0.30 * std::sin (twoPi * 50.0 * t) * pulse
                          + 0.15 * std::sin (twoPi * 110.0 * t)
                          + 0.12 * std::sin (twoPi * 250.0 * t) * (1.0 - 0.5 * pulse);
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) (tone + 0.05 * (random.nextFloat() * 2.0f - 1.0f)));
    }
    return buffer;
}

struct Band
{
    const char* name;
    double low, high; // 0 means open on that side
};

inline constexpr Band bands[] = {
    { "broadband", 0.0, 0.0 },
    { "sub 30-120 Hz", 30.0, 120.0 },
    { "low-mid 150-350 Hz", 150.0, 350.0 },
    { "mid 400-800 Hz", 400.0, 800.0 },
};

// RMS level in dB of the left channel within one band: eighth-order slopes on
// both sides, so that the strong low tones do not leak into the upper bands.
inline double bandLevelDb (const juce::AudioBuffer<float>& buffer, const Band& band)
{
    juce::IIRFilter filters[8];
    for (int i = 0; i < 4; ++i)
    {
        filters[i].setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, band.low > 0.0 ? band.low : 5.0));
        filters[i + 4].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, band.high > 0.0 ? band.high : 20000.0));
    }
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        auto y = buffer.getSample (0, i);
        for (auto& filter : filters)
            y = filter.processSingleSampleRaw (y);
        sum += (double) y * y;
    }
    const auto level = std::sqrt (sum / juce::jmax (1, buffer.getNumSamples()));
    return level > 0.0 ? 20.0 * std::log10 (level) : -100.0;
}
} // namespace Quorvix::Demo
