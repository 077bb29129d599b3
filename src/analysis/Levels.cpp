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

// A sample as the double-precision measurement counts it. NaN (what an
// overflowed filter leaves after inf - inf) carries no magnitude and counts as
// silence; an infinity stands for a value too large for a float and counts as
// the largest one, so an overflowed stretch reads as loud as a float can be.
double countedSample (float x) noexcept
{
    if (std::isnan (x))
        return 0.0;
    return static_cast<double> (juce::jlimit (-largestFloat, largestFloat, x));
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
    if (std::isfinite (sum))
        return decibelsFromRms (std::sqrt (sum / static_cast<float> (count)));

    // The float sum overflowed, or a sample was not finite: the samples are
    // summed again in double, which holds any count of squared floats. The mean
    // square is at most the largest float squared, so its root fits a float
    // again; the limit only guards against the last rounding.
    double wideSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto x = countedSample (load (i));
        wideSum += x * x;
    }
    const auto rms = std::sqrt (wideSum / static_cast<double> (count));
    return decibelsFromRms (static_cast<float> (juce::jmin (rms, static_cast<double> (largestFloat))));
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
