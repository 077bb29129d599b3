#pragma once

#include "analysis/AnalysisResult.h"

#include <array>
#include <utility>

namespace Quorvix::Testing
{
// The single numbers of an analysis result besides its four levels, by name, so
// that a check over all of them misses none.
using ResultNumber = std::pair<const char*, float AnalysisResult::*>;
inline constexpr std::array<ResultNumber, 11> resultNumbers { {
    { "subRelative", &AnalysisResult::subRelative },
    { "lowMidRelative", &AnalysisResult::lowMidRelative },
    { "referenceRelative", &AnalysisResult::referenceRelative },
    { "severity", &AnalysisResult::severity },
    { "peakFrequency", &AnalysisResult::peakFrequency },
    { "peakGainDb", &AnalysisResult::peakGainDb },
    { "peakQ", &AnalysisResult::peakQ },
    { "suggestedMud", &AnalysisResult::suggestedMud },
    { "suggestedTightness", &AnalysisResult::suggestedTightness },
    { "suggestedFocus", &AnalysisResult::suggestedFocus },
    { "suggestedMix", &AnalysisResult::suggestedMix },
} };
} // namespace Quorvix::Testing
