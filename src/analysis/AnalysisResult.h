#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Quorvix
{
// The material an analysis is judged for. Stored in the saved state as an integer;
// the panel's list ids are the mode plus one.
enum class TargetMode : int
{
    mixBus = 0,
    bass = 1,
    kick = 2,
    drumBus = 3
};

enum class LowEndClass : int
{
    none = 0,
    balanced = 1,
    lowMidBuildup = 2,
    strongSub = 3,
    mudAndSub = 4,
    thinLowEnd = 5
};

// What one finished analysis found and suggests. A default record is "no
// analysis yet": not valid, class none, silent levels.
struct AnalysisResult
{
    std::array<float, 4> levelDb { -60.0f, -60.0f, -60.0f, -60.0f }; // broadband, sub, low-mid, reference
    float subRelative = 0.0f;
    float lowMidRelative = 0.0f;
    float referenceRelative = 0.0f;
    float severity = 0.0f;
    int lowEndClass = static_cast<int> (LowEndClass::none);
    float suggestedMud = 0.0f;
    float suggestedTightness = 50.0f;
    float suggestedFocus = 50.0f;
    float suggestedMix = 75.0f;
    float peakFrequency = 0.0f;
    float peakGainDb = 0.0f;
    float peakQ = 1.4f;
    bool hasPeak = false;
    juce::String title;
    juce::String detail;
    juce::String confidenceText;
    int confidence = 0;
    bool valid = false;
};
} // namespace Quorvix
