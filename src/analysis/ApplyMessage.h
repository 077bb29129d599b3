#pragma once

#include "analysis/AnalysisResult.h"

namespace Quorvix
{
// A setting counts as changed by Apply when it moves by at least this many points.
inline constexpr float applyChangeThreshold = 4.0f;

// What Apply tells the user about the change it made, from the suggestions and the
// values of "mud" and "tightness" before Apply wrote them. Empty for an invalid
// result, and when the only setting that moved went down.
juce::String buildApplyMessage (const AnalysisResult& result, float previousMud, float previousTightness);

juce::String describeCombinedChange (float mudChange, float tightnessChange, float mix);
juce::String describeLowMidChange (float oldMud, float newMud, float mix);
juce::String describeSubChange (float oldTightness, float newTightness, float mix);
juce::String degreeWord (float amount);
} // namespace Quorvix
