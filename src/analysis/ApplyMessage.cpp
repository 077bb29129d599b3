/*
 * Builds the sentence Apply shows after it writes suggested settings, from how far mud and
 * tightness moved and the suggested mix. buildApplyMessage decides which of three descriptions
 * applies by comparing each change with applyChangeThreshold, and each description picks a
 * sentence by the size of the change, then appends a blend clause when the mix keeps part of the
 * dry signal.
 */
#include "analysis/ApplyMessage.h"

#include <cmath>

namespace Quorvix
{
namespace
{
// A mix below this adds the clause naming the mix; 70 and above adds nothing.
constexpr float fullMixClauseThreshold = 70.0f;

// Round half to even, which is how juce::roundToInt rounds in the default
// floating-point mode: 62.5 gives 62.
juce::String roundedMix (float mix) { return juce::String (juce::roundToInt (mix)); }

juce::String withClause (juce::String sentence, float mix, const char* lead, const char* tail)
{
    // An empty sentence stays empty, so no lone clause is ever returned.
    if (sentence.isNotEmpty() && mix < fullMixClauseThreshold)
        sentence << lead << roundedMix (mix) << tail;
    return sentence;
}
} // namespace

juce::String degreeWord (float amount)
{
    // The sign is ignored, so a cut of 30 points reads as significant just like a rise of 30.
    const auto a = std::abs (amount);
    if (a < 5.0f)
        return "minimal";
    if (a < 20.0f)
        return "moderate";
    if (a < 45.0f)
        return "significant";
    return "substantial";
}

juce::String describeCombinedChange (float mudChange, float tightnessChange, float mix)
{
    // The average is signed: when both settings fell by at least the threshold it is negative and
    // picks the light-cleanup sentence; mud +30 with tightness +14 averages 22 and picks the
    // second sentence.
    const auto average = (mudChange + tightnessChange) * 0.5f;
    juce::String sentence;
    if (average >= 40.0f)
        sentence = "A substantial cleanup has been applied to both the sub and low-mid regions. Expect a "
                   "significantly tighter and clearer low-end.";
    else if (average >= 20.0f)
        sentence = "Low-end tightened and cleaned. Sub energy has been controlled and low-mid buildup reduced, "
                   "improving both punch and clarity.";
    else if (average >= 8.0f)
        sentence = "Moderate low-end correction applied. The sub and low-mid regions have been brought into better "
                   "balance.";
    else
        sentence = "A light cleanup was applied across the low-end. The changes are intentionally subtle.";

    return withClause (sentence, mix, " Mix is at ", "%, which preserves some of the original low-end character.");
}

namespace
{
// The sentences for a change of one setting, by size, and the blend clause that
// follows when the mix keeps part of the dry signal.
struct SingleChangeTexts
{
    const char* largeTail; // after "A " and the degree word
    const char* medium;
    const char* small;
    const char* blendTail;
};

juce::String describeSingleChange (float change, float mix, const SingleChangeTexts& texts)
{
    // Changes under one point, which include every decrease, give an empty message.
    if (change < 1.0f)
        return {};

    juce::String sentence;
    // Only 40 and above uses the degree word, which then reads significant below 45 and
    // substantial from 45: a change of 42 begins "A significant".
    if (change >= 40.0f)
        sentence = "A " + degreeWord (change) + texts.largeTail;
    else if (change >= 15.0f)
        sentence = texts.medium;
    else
        sentence = texts.small;

    return withClause (sentence, mix, " The blend is set to ", texts.blendTail);
}
} // namespace

juce::String describeLowMidChange (float oldMud, float newMud, float mix)
{
    static constexpr SingleChangeTexts texts {
        " low-mid reduction has been applied. Expect noticeably improved clarity and a cleaner low-end.",
        "Low-mid content around 250 Hz has been reduced. The low-end should sound cleaner and less congested.",
        "A subtle low-mid adjustment was applied. The effect will be gentle.",
        "%, preserving some of the original character.",
    };
    return describeSingleChange (newMud - oldMud, mix, texts);
}

juce::String describeSubChange (float oldTightness, float newTightness, float mix)
{
    static constexpr SingleChangeTexts texts {
        " sub reduction has been applied via the low shelf. The low-end should feel tighter and more controlled, "
        "with improved punch and headroom.",
        "Sub energy has been attenuated. The low-end should feel tighter and have more defined punch.",
        "A minor sub adjustment was applied. The change is subtle and intended to preserve low-end weight while "
        "reducing excess energy.",
        "%, maintaining some of the original low-end body.",
    };
    return describeSingleChange (newTightness - oldTightness, mix, texts);
}

// Only the setting changes that reach the threshold in either direction choose the description; a
// mud rise of 2 with a tightness rise of 10 is described as a sub change alone.
juce::String buildApplyMessage (const AnalysisResult& r, float previousMud, float previousTightness)
{
    if (! r.valid)
        return {};

    const auto mudChange = r.suggestedMud - previousMud;
    const auto tightnessChange = r.suggestedTightness - previousTightness;
    const auto mudChanged = std::abs (mudChange) >= applyChangeThreshold;
    const auto tightnessChanged = std::abs (tightnessChange) >= applyChangeThreshold;

    if (mudChanged && tightnessChanged)
        return describeCombinedChange (mudChange, tightnessChange, r.suggestedMix);
    if (mudChanged)
        return describeLowMidChange (previousMud, r.suggestedMud, r.suggestedMix);
    if (tightnessChanged)
        return describeSubChange (previousTightness, r.suggestedTightness, r.suggestedMix);
    // Reached when neither setting moved by the threshold, including when both moved slightly in
    // opposite directions.
    return "Settings were already close to the suggested values. No significant change applied.";
}
} // namespace Quorvix
