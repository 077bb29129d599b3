#pragma once

#include <algorithm>

namespace Quorvix
{
// Every filter the plug-in designs (capture bands, tone chain) is held at no
// more than 0.45 x the sample rate: above half the rate the coefficient formulas
// give unstable filters (and the framework asserts). At ordinary rates every
// frequency is far below the limit and stays as asked; only hosts running below
// about 1.8 kHz reach it.
inline float heldBelowNyquist (float frequency, double sampleRate) noexcept
{
    return std::min (frequency, static_cast<float> (0.45 * sampleRate));
}
} // namespace Quorvix
