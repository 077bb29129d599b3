#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/Levels.h"

#include <array>

namespace Quorvix
{
struct CaptureRings;

// How much low-end correction a stretch calls for, 0..1, from the relative sub,
// low-mid and reference levels; it limits the suggested mud and tightness.
float severityOf (float subRelative, float lowMidRelative, float referenceRelative) noexcept;

// How far a measurement can be trusted: 0 low, 1 medium, 2 high. Fewer samples
// than required always give 0.
int confidenceLevel (float broadbandDb, int filled, int required, float spread) noexcept;

// Class of the low end (a LowEndClass value, 1 to 5) from the relative sub and
// low-mid levels, with thresholds that depend on the target material.
int classifyLowEnd (float subRelative, float lowMidRelative, TargetMode mode) noexcept;

// Peak search on the levels of the narrow bands: the strongest band when it
// stands at least 2 dB above the mean of up to three neighbours on each side and
// the sub band is no more than 10 dB under the broadband level. Returns the
// band's centre in Hz and sets the suggested cut, or returns 0 and leaves
// gainDb and q alone.
float findPeakInLevels (const std::array<float, numNarrowBands>& bandLevelsDb,
                        float subDb, float broadbandDb, float& gainDb, float& q) noexcept;

// The same search measured on the first count samples of the narrow-band rings.
float findPeak (const CaptureRings& rings, int count, float subDb, float broadbandDb,
                float& gainDb, float& q) noexcept;

// Writes the four suggested settings from the class, relative levels and severity.
void suggestSettings (AnalysisResult& result, TargetMode mode) noexcept;

// Writes title, detail line and confidence text from class, suggestions, peak and
// confidence.
void buildResultTexts (AnalysisResult& result);

juce::String titleForClass (int lowEndClass);
juce::String confidenceTextFor (int confidence);
} // namespace Quorvix
