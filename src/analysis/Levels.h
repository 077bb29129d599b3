#pragma once

#include <vector>

namespace Quorvix
{
// The capture keeps this many narrow band-pass signals between 20 Hz and 120 Hz.
inline constexpr int numNarrowBands = 19;

// Centre of narrow band k: 20 * 6^(k/18) Hz, computed in single precision so that
// the peak search reports exactly the band-pass filter's centre.
float narrowBandCentre (int bandIndex) noexcept;

// RMS level of the first count samples in dB. Silence (and anything that is not a
// number) reads -60 dB; other levels are floored at -100 dB. The level is always
// finite: when the squares overflow a float sum it is measured in double
// precision, with infinite samples counted as the largest float, so the loudest
// possible level is about +770.6 dB.
float rmsDecibels (const float* samples, int count) noexcept;

// The same measurement over a capture ring that the audio thread may be writing
// at the same moment: every sample is loaded through a relaxed atomic reference.
float sharedRmsDecibels (const std::vector<float>& ring, int count) noexcept;

// The same rule applied to a sum of squares kept elsewhere (the capture's running
// sums). A slightly negative sum left by rounding counts as silence.
float decibelsFromSumOfSquares (double sumOfSquares, int count) noexcept;

// Level of a band against the broadband level on a 0..1 scale: 0 at 20 dB or more
// below, 1 at or above; 0 whenever the broadband level is silent (-60 dB or less).
float relativeBandLevel (float bandDb, float broadbandDb) noexcept;
} // namespace Quorvix
