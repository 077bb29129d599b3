#pragma once

#include "analysis/AnalysisResult.h"

namespace Quorvix
{
// The paragraph that explains a finished analysis in plain English: signal level,
// the sub, low-mid and reference bands, and one recommendation for the class.
juce::String buildExplanation (const AnalysisResult& result, TargetMode mode);

juce::String describeSignalLevel (float broadbandDb, int confidence);
juce::String describeSub (const AnalysisResult& result, TargetMode mode);
juce::String describeLowMid (const AnalysisResult& result);
juce::String describeReference (const AnalysisResult& result);
juce::String describeRecommendation (const AnalysisResult& result, TargetMode mode);
juce::String targetName (TargetMode mode);
juce::String confidencePrefix (int confidence);
} // namespace Quorvix
