#include "analysis/Levels.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace Quorvix
{
namespace
{
constexpr float silentDb = -60.0f;
constexpr float floorDb = -100.0f;
constexpr float silentRms = 1.0e-8f;
constexpr float largestFloat = std::numeric_limits<float>::max();

float decibelsFromRms (float rms) noexcept
{
    if (! (rms > silentRms)) // also catches NaN
        return silentDb;
    return juce::jmax (20.0f * std::log10 (rms), floorDb);
}

template <typename LoadSample>
float rmsDecibelsWith (int count, LoadSample&& load) noexcept
{
    if (count <= 0)
        return silentDb;

    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto x = load (i);
        sum += x * x;
    }
    // A float sum overflows once squares pass about 3.4e38 (samples above about
    // 1.8e19, or infinities left by an overflowed filter). Only then are the
    // samples summed again in double, which holds any count of squared floats, with
    // an infinity counted as the largest float: the level reads as loud as a float
    // can be, about +770.6 dB. Every other result keeps its single-precision bits;
    // a sum that is not a number (a NaN sample) still reads as silence.
    if (sum == std::numeric_limits<float>::infinity())
    {
        double wideSum = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const auto x = static_cast<double> (juce::jlimit (-largestFloat, largestFloat, load (i)));
            wideSum += x * x;
        }
        // The mean square is at most the largest float squared, so its root fits
        // a float again; the limit only guards against the last rounding.
        const auto rms = juce::jmin (std::sqrt (wideSum / static_cast<double> (count)), static_cast<double> (largestFloat));
        return decibelsFromRms (static_cast<float> (rms));
    }
    return decibelsFromRms (std::sqrt (sum / static_cast<float> (count)));
}
} // namespace

float narrowBandCentre (int bandIndex) noexcept
{
    const auto lo = std::log10 (20.0f);
    const auto hi = std::log10 (120.0f);
    const auto step = static_cast<float> (bandIndex) / static_cast<float> (numNarrowBands - 1);
    return std::pow (10.0f, lo + step * (hi - lo));
}

float rmsDecibels (const float* samples, int count) noexcept
{
    if (samples == nullptr)
        return silentDb;
    return rmsDecibelsWith (count, [samples] (int i) { return samples[i]; });
}

float sharedRmsDecibels (const std::vector<float>& ring, int count) noexcept
{
    // The ring's storage is never const; the capture writes it through atomic
    // references as well, so these loads do not race with it.
    auto* data = const_cast<float*> (ring.data());
    count = juce::jmin (count, static_cast<int> (ring.size()));
    return rmsDecibelsWith (count, [data] (int i) {
        return std::atomic_ref<float> (data[i]).load (std::memory_order_relaxed);
    });
}

float decibelsFromSumOfSquares (double sumOfSquares, int count) noexcept
{
    if (count <= 0)
        return silentDb;
    const auto meanSquare = juce::jmax (0.0, sumOfSquares) / static_cast<double> (count);
    return decibelsFromRms (static_cast<float> (std::sqrt (meanSquare)));
}

float relativeBandLevel (float bandDb, float broadbandDb) noexcept
{
    if (broadbandDb <= silentDb)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (bandDb - broadbandDb + 20.0f) / 20.0f);
}
} // namespace Quorvix
