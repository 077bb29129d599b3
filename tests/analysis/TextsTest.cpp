// The explanation paragraph and the apply message, sentence by sentence.
#include "analysis/ApplyMessage.h"
#include "analysis/Explanation.h"

#include <gtest/gtest.h>

using namespace Quorvix;

namespace
{
// Marks the result valid and sets only the fields these tests vary. The level goes into
// levelDb[0], and every other field keeps AnalysisResult's defaults.
AnalysisResult makeResult (LowEndClass cls, float level, float s, float m, float r, int confidence)
{
    AnalysisResult result;
    result.valid = true;
    result.lowEndClass = static_cast<int> (cls);
    result.levelDb[0] = level;
    result.subRelative = s;
    result.lowMidRelative = m;
    result.referenceRelative = r;
    result.confidence = confidence;
    return result;
}

// This is the sub sentence at confidence 2. Lower confidences use strongSubPhrase, which is worded
// differently rather than being this text with a prefix.
const char* const strongSubFull = "The sub region below 120 Hz is carrying significantly more energy than the rest of the low end, which can reduce headroom.";
const char* const strongSubPhrase = "strong sub energy below 120 Hz is carrying more energy than the rest of the low end, which can reduce headroom.";
// Ends in "in " so that each case appends its target: the bass, the kick, the drum bus or the mix.
const char* const elevatedSubPhrase = "elevated sub energy relative to the rest of the low end (30-120 Hz). This could affect punch and headroom in ";
const char* const highLowMidPhrase = "high low-mid energy around 150-350 Hz relative to the rest of the mix. This range is commonly associated with reduced clarity and a heavier-sounding low end.";
// Expected both for a default-constructed result and for a valid one whose class is none.
const char* const incomplete = "Analysis incomplete. Play audio through the plugin and press Analyse.";
} // namespace

TEST (Explanation, SignalLevelSentence)
{
    struct Case
    {
        float level;
        int confidence;
        const char* expected;
    };
    // The boundaries are inclusive. At -23.9 dB there is no sentence, while -24 dB gives one. From
    // -48 dB down the very-low sentence appears whatever the confidence. Between those two,
    // confidence 0 picks a different sentence than 1 or 2.
    const Case cases[] = {
        { -23.9f, 2, "" },
        { -24.0f, 2, "Signal level is relatively low. Consider analysing a louder section for best results." },
        { -40.0f, 1, "Signal level is relatively low. Consider analysing a louder section for best results." },
        { -40.0f, 0, "Signal level is low, which may reduce analysis reliability." },
        { -47.9f, 0, "Signal level is low, which may reduce analysis reliability." },
        { -48.0f, 2, "Signal level is very low. Results are likely unreliable." },
        { -60.0f, 0, "Signal level is very low. Results are likely unreliable." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeSignalLevel (c.level, c.confidence), juce::String (c.expected)) << c.level << " dB, C " << c.confidence;
}

TEST (Explanation, SubSentence)
{
    struct Case
    {
        float s;
        int mode, confidence;
        juce::String expected;
    };
    // Confidence 2 gives the capitalised sentence, 1 prefixes Likely and 0 prefixes Possible. The
    // thresholds depend on the mode: 0.8 is strong in mode 0, yet mode 1 at 0.85 is only elevated
    // and reaches strong at 0.9. Mode 1 at 0.74 says nothing, while mode 3 at 0.62 is elevated,
    // and mode 9 still ends with the mix. Below 0.2 the minimal sentence ignores both mode and
    // confidence.
    const Case cases[] = {
        { 0.8f, 0, 2, strongSubFull },
        { 0.8f, 0, 1, juce::String ("Likely ") + strongSubPhrase },
        { 0.9f, 1, 0, juce::String ("Possible ") + strongSubPhrase },
        { 0.85f, 1, 2, "Elevated sub energy relative to the rest of the low end (30-120 Hz). This could affect punch and headroom in the bass." },
        { 0.75f, 2, 2, "Elevated sub energy relative to the rest of the low end (30-120 Hz). This could affect punch and headroom in the kick." },
        { 0.62f, 3, 1, juce::String ("Likely ") + elevatedSubPhrase + "the drum bus." },
        { 0.62f, 9, 0, juce::String ("Possible ") + elevatedSubPhrase + "the mix." },
        { 0.61f, 0, 2, "" },
        { 0.74f, 1, 2, "" },
        { 0.19f, 0, 0, "Sub energy below 120 Hz is minimal." },
        { 0.19f, 2, 2, "Sub energy below 120 Hz is minimal." },
        { 0.2f, 0, 2, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeSub (makeResult (LowEndClass::balanced, -20.0f, c.s, 0.3f, 0.3f, c.confidence),
                                static_cast<TargetMode> (c.mode)),
                   c.expected)
            << "S " << c.s << " mode " << c.mode << " C " << c.confidence;
}

TEST (Explanation, LowMidSentence)
{
    // This is the prefixed, lowercase form. At confidence 2 the sentence is reordered as "Low-mid
    // energy around 200-300 Hz is somewhat elevated".
    const juce::String somewhat ("somewhat elevated low-mid energy around 200-300 Hz, which may reduce definition.");
    const juce::String slight ("A slight low-mid accumulation is present, though it is not severe.");
    const juce::String low ("Low-mid energy is low. The source has little warmth or body in this range.");
    struct Case
    {
        float m;
        int confidence;
        juce::String expected;
    };
    // In these cases 0.75 and 0.9 read as high and 0.58 and 0.7 as somewhat elevated. 0.45 and 0.5
    // give the slight-accumulation sentence, which takes no prefix and is left out at confidence
    // 0. 0.44 and 0.2 say nothing, and 0.19 gives the low sentence at any confidence.
    const Case cases[] = {
        { 0.75f, 2, "Low-mid energy around 150-350 Hz is high relative to the rest of the mix. This range is commonly associated with reduced clarity and a heavier-sounding low end." },
        { 0.75f, 1, juce::String ("Likely ") + highLowMidPhrase },
        { 0.9f, 0, juce::String ("Possible ") + highLowMidPhrase },
        { 0.58f, 2, "Low-mid energy around 200-300 Hz is somewhat elevated, which may reduce definition." },
        { 0.58f, 1, "Likely " + somewhat },
        { 0.7f, 0, "Possible " + somewhat },
        { 0.5f, 2, slight },
        { 0.45f, 1, slight },
        { 0.5f, 0, "" },
        { 0.44f, 2, "" },
        { 0.19f, 0, low },
        { 0.19f, 2, low },
        { 0.2f, 2, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeLowMid (makeResult (LowEndClass::balanced, -20.0f, 0.5f, c.m, 0.3f, c.confidence)), c.expected)
            << "M " << c.m << " C " << c.confidence;
}

TEST (Explanation, ReferenceSentence)
{
    struct Case
    {
        float r, level;
        const char* expected;
    };
    // The notable-energy sentence appears for R 0.75 even at -60 dB. The quiet-reference sentence
    // needs a level above -30 dB, since R 0.1 at -30 dB gives nothing. R values of 0.15 and 0.74
    // fall between the two sentences and give none.
    const Case cases[] = {
        { 0.75f, -60.0f, "The 400-800 Hz region carries notable energy relative to the low-end bands measured. Low-end corrections will sit in that context." },
        { 0.1f, -29.9f, "The mid-range reference band (400-800 Hz) is very quiet, suggesting a heavily filtered or bass-heavy source." },
        { 0.15f, -20.0f, "" },
        { 0.1f, -30.0f, "" },
        { 0.74f, -20.0f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeReference (makeResult (LowEndClass::balanced, c.level, 0.5f, 0.5f, c.r, 2)), juce::String (c.expected))
            << "R " << c.r << " at " << c.level << " dB";
}

TEST (Explanation, Recommendation)
{
    struct Case
    {
        LowEndClass cls;
        int mode, confidence;
        const char* expected;
    };
    // Balanced names the target from the mode, here 3 as the drum bus, and takes no prefix at
    // confidence 0. Low-mid buildup and strong sub take the Likely or Possible prefix. Mud-and-sub
    // instead softens would to may at confidence 0 and is unchanged at confidence 1.
    const Case cases[] = {
        { LowEndClass::balanced, 3, 0, "Overall, the low-end of the drum bus appears well balanced." },
        { LowEndClass::lowMidBuildup, 0, 2, "Low-mid correction is recommended to improve clarity." },
        { LowEndClass::lowMidBuildup, 0, 1, "Likely low-mid correction is recommended to improve clarity." },
        { LowEndClass::strongSub, 0, 2, "Sub control is recommended to improve headroom and punch." },
        { LowEndClass::strongSub, 1, 0, "Possible sub control is recommended to improve headroom and punch." },
        { LowEndClass::mudAndSub, 0, 1, "Both the sub and low-mid regions would benefit from correction to restore clarity and control." },
        { LowEndClass::mudAndSub, 0, 0, "Both the sub and low-mid regions may benefit from correction to restore clarity and control." },
        { LowEndClass::thinLowEnd, 2, 2, "The low-end content is minimal. Applying heavy processing is not recommended." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeRecommendation (makeResult (c.cls, -20.0f, 0.5f, 0.5f, 0.5f, c.confidence), static_cast<TargetMode> (c.mode)),
                   juce::String (c.expected));
}

TEST (Explanation, Paragraph)
{
    AnalysisResult notValid;
    EXPECT_EQ (buildExplanation (notValid, TargetMode::mixBus), juce::String (incomplete));
    EXPECT_EQ (buildExplanation (makeResult (LowEndClass::none, -20.0f, 0.5f, 0.5f, 0.5f, 2), TargetMode::mixBus),
               juce::String (incomplete));

    // These levels and ratios raise no level, sub, low-mid or reference sentence, which leaves
    // only the balanced recommendation.
    EXPECT_EQ (buildExplanation (makeResult (LowEndClass::balanced, -12.0f, 0.5f, 0.3f, 0.5f, 2), TargetMode::mixBus),
               juce::String ("Overall, the low-end of the mix appears well balanced."));

    // With the kick mode, an S of 0.5 adds nothing. The high low-mid sentence and the
    // recommendation are then joined by one space, and both carry the confidence-1 prefix.
    EXPECT_EQ (buildExplanation (makeResult (LowEndClass::lowMidBuildup, -20.0f, 0.5f, 0.8f, 0.3f, 1), TargetMode::kick),
               juce::String ("Likely ") + highLowMidPhrase + " Likely low-mid correction is recommended to improve clarity.");

    // Every sentence present, one blank between each and none at the ends.
    EXPECT_EQ (buildExplanation (makeResult (LowEndClass::mudAndSub, -40.0f, 0.8f, 0.75f, 0.75f, 0), TargetMode::mixBus),
               juce::String ("Signal level is low, which may reduce analysis reliability. Possible ") + strongSubPhrase
                   + " Possible " + highLowMidPhrase
                   + " The 400-800 Hz region carries notable energy relative to the low-end bands measured. Low-end corrections will sit in that context."
                   + " Both the sub and low-mid regions may benefit from correction to restore clarity and control.");
}

TEST (ApplyMessage, DegreeWord)
{
    // Only the size of the amount counts, so negative amounts take the same words. Each threshold
    // (5, 20 and 45) belongs to the higher word.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "minimal" }, { 4.99f, "minimal" }, { 5.0f, "moderate" }, { -19.9f, "moderate" },
        { 20.0f, "significant" }, { 44.9f, "significant" }, { 45.0f, "substantial" }, { -50.0f, "substantial" },
    };
    for (const auto& [amount, word] : cases)
        EXPECT_EQ (degreeWord (amount), juce::String (word)) << amount;
}

TEST (ApplyMessage, Messages)
{
    const juce::String close ("Settings were already close to the suggested values. No significant change applied.");
    const juce::String substantial ("A substantial cleanup has been applied to both the sub and low-mid regions. Expect a significantly tighter and clearer low-end.");
    const juce::String mixClause ("%, which preserves some of the original low-end character.");
    const juce::String subtleLowMid ("A subtle low-mid adjustment was applied. The effect will be gentle.");
    // For mud alone, +20 gives this text even though degreeWord calls 20 significant. +42 and +45
    // use lowMidTail with significant and substantial.
    const juce::String lowMid250 ("Low-mid content around 250 Hz has been reduced. The low-end should sound cleaner and less congested.");
    const juce::String lowMidTail (" low-mid reduction has been applied. Expect noticeably improved clarity and a cleaner low-end.");
    const juce::String subTail (" sub reduction has been applied via the low shelf. The low-end should feel tighter and more controlled, with improved punch and headroom.");
    const juce::String subAttenuated ("Sub energy has been attenuated. The low-end should feel tighter and have more defined punch.");
    const juce::String light ("A light cleanup was applied across the low-end. The changes are intentionally subtle.");

    struct Case
    {
        const char* what;
        float oldMud, oldTightness, mud, tightness, mix;
        juce::String expected;
    };
    // A change below 4 in either control is ignored (3.9 is ignored, 4 is not), and a decrease on
    // its own gives an empty message. When both are raised, the wording follows their average,
    // e.g. (50 + 45) / 2 = 47.5 is substantial. The mix clause is added only when mix is below 70,
    // with the percentage rounded half to even: 62.5 shows 62, 69.9 shows 70, and exactly 70 adds
    // nothing.
    const Case cases[] = {
        { "both, average 47.5", 10, 10, 60, 55, 100, substantial },
        { "both, mix 62.4", 10, 10, 60, 55, 62.4f, substantial + " Mix is at 62" + mixClause },
        { "both, mix 62.5 rounds to even", 10, 10, 60, 55, 62.5f, substantial + " Mix is at 62" + mixClause },
        { "both, mix exactly 70", 10, 10, 60, 55, 70, substantial },
        { "both, mix 69.9", 10, 10, 60, 55, 69.9f, substantial + " Mix is at 70" + mixClause },
        { "both, average 20", 0, 0, 20, 20, 100, "Low-end tightened and cleaned. Sub energy has been controlled and low-mid buildup reduced, improving both punch and clarity." },
        { "both, average 8", 0, 0, 4, 12, 100, "Moderate low-end correction applied. The sub and low-mid regions have been brought into better balance." },
        { "both, -30 and +10", 40, 0, 10, 10, 100, light },
        { "changes of 2 and 3", 10, 10, 12, 13, 100, close },
        { "mud 3.9 does not count", 10, 10, 13.9f, 10, 100, close },
        { "mud exactly 4 counts", 10, 10, 14, 10, 100, subtleLowMid },
        { "mud +20", 10, 10, 30, 10, 100, lowMid250 },
        { "mud +42", 10, 10, 52, 10, 100, "A significant" + lowMidTail },
        { "mud +45", 10, 10, 55, 10, 100, "A substantial" + lowMidTail },
        { "mud +20, mix 50", 10, 10, 30, 10, 50, lowMid250 + " The blend is set to 50%, preserving some of the original character." },
        { "mud -10 alone", 20, 10, 10, 10, 50, "" },
        { "tightness +16, mix 50", 10, 10, 10, 26, 50, subAttenuated + " The blend is set to 50%, maintaining some of the original low-end body." },
        { "tightness +5", 10, 10, 10, 15, 100, "A minor sub adjustment was applied. The change is subtle and intended to preserve low-end weight while reducing excess energy." },
        { "tightness +40", 10, 10, 10, 50, 100, "A significant" + subTail },
        { "tightness +50", 10, 10, 10, 60, 100, "A substantial" + subTail },
        { "tightness -20 alone", 10, 30, 10, 10, 20, "" },
    };
    // The old values are passed as arguments and the suggestions come from the result, so each
    // message describes the step from one to the other.
    for (const auto& c : cases)
    {
        AnalysisResult r;
        r.valid = true;
        r.suggestedMud = c.mud;
        r.suggestedTightness = c.tightness;
        r.suggestedMix = c.mix;
        EXPECT_EQ (buildApplyMessage (r, c.oldMud, c.oldTightness), c.expected) << c.what;
    }

    // A result that is not valid gives an empty message, however far its suggestions lie from the
    // current settings.
    AnalysisResult notValid;
    notValid.suggestedMud = 90.0f;
    EXPECT_EQ (buildApplyMessage (notValid, 0.0f, 0.0f), juce::String());
}
