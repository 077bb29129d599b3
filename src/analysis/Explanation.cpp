/*
 * Turns a finished AnalysisResult into one plain-English paragraph for a chosen target.
 * buildExplanation rejects results that are not valid or have no class. It then calls the describe
 * functions in a fixed order: signal level, sub, low-mid, reference band and recommendation. The
 * non-empty sentences are joined with spaces. Confidence 2 gives firm wording, 1 adds "Likely "
 * and any other value adds "Possible ". The target's name appears in the sub and recommendation
 * sentences, and bass or kick targets use higher sub thresholds.
 */
#include "analysis/Explanation.h"

namespace Quorvix
{
namespace
{
bool isBassOrKick (TargetMode mode) noexcept
{
    return mode == TargetMode::bass || mode == TargetMode::kick;
}
} // namespace

juce::String targetName (TargetMode mode)
{
    switch (mode)
    {
        case TargetMode::bass: return "the bass";
        case TargetMode::kick: return "the kick";
        case TargetMode::drumBus: return "the drum bus";
        case TargetMode::mixBus:
        // mixBus and any unlisted value both read as "the mix".
        default: return "the mix";
    }
}

juce::String confidencePrefix (int confidence)
{
    switch (confidence)
    {
        case 1: return "Likely ";
        // Confidence 2 has no prefix, so callers supply their own capitalised sentence in that
        // case, since the prefixed phrases start in lower case.
        case 2: return {};
        default: return "Possible ";
    }
}

juce::String describeSignalLevel (float level, int confidence)
{
    // Levels above -24 dB get no sentence. For example, -30 dB with confidence 1 gives the
    // "relatively low" sentence, and -50 dB gives "very low" whatever the confidence.
    if (level > -24.0f)
        return {};
    if (level <= -48.0f)
        return "Signal level is very low. Results are likely unreliable.";
    if (confidence != 0)
        return "Signal level is relatively low. Consider analysing a louder section for best results.";
    return "Signal level is low, which may reduce analysis reliability.";
}

juce::String describeSub (const AnalysisResult& r, TargetMode mode)
{
    // Thresholds on the 0..1 sub level are 0.9 and 0.75 for bass or kick, and 0.8 and 0.62
    // otherwise. For example, 0.78 counts as strong on the mix bus but only elevated on the kick.
    const auto strong = isBassOrKick (mode) ? 0.9f : 0.8f;
    const auto elevated = isBassOrKick (mode) ? 0.75f : 0.62f;
    const auto s = r.subRelative;
    const auto sure = r.confidence == 2;

    if (s >= strong)
        return sure ? juce::String ("The sub region below 120 Hz is carrying significantly more energy than the rest "
                                    "of the low end, which can reduce headroom.")
                    : confidencePrefix (r.confidence)
                          + "strong sub energy below 120 Hz is carrying more energy than the rest of the low end, "
                            "which can reduce headroom.";
    if (s >= elevated)
    {
        const auto phrase = "elevated sub energy relative to the rest of the low end (30-120 Hz). This could affect "
                            "punch and headroom in "
                            + targetName (mode) + ".";
        // With no prefix the phrase must start the sentence, so its lower-case "e" is swapped for
        // a capital.
        return sure ? "E" + phrase.substring (1) : confidencePrefix (r.confidence) + phrase;
    }
    // Values from 0.2 up to the elevated threshold produce no sentence.
    if (s < 0.2f)
        return "Sub energy below 120 Hz is minimal.";
    return {};
}

juce::String describeLowMid (const AnalysisResult& r)
{
    const auto m = r.lowMidRelative;
    const auto c = r.confidence;

    if (m >= 0.75f)
        return c == 2 ? juce::String ("Low-mid energy around 150-350 Hz is high relative to the rest of the mix. This "
                                      "range is commonly associated with reduced clarity and a heavier-sounding low end.")
                      : confidencePrefix (c)
                            + "high low-mid energy around 150-350 Hz relative to the rest of the mix. This range is "
                              "commonly associated with reduced clarity and a heavier-sounding low end.";
    if (m >= 0.58f)
        return c == 2 ? juce::String ("Low-mid energy around 200-300 Hz is somewhat elevated, which may reduce definition.")
                      : confidencePrefix (c)
                            + "somewhat elevated low-mid energy around 200-300 Hz, which may reduce definition.";
    // From 0.45 up to 0.58 a slight accumulation is mentioned, but only when confidence is not 0.
    if (m >= 0.45f)
        return c == 0 ? juce::String() : juce::String ("A slight low-mid accumulation is present, though it is not severe.");
    if (m < 0.2f)
        return "Low-mid energy is low. The source has little warmth or body in this range.";
    return {};
}

juce::String describeReference (const AnalysisResult& r)
{
    if (r.referenceRelative >= 0.75f)
        return "The 400-800 Hz region carries notable energy relative to the low-end bands measured. Low-end "
               "corrections will sit in that context.";
    // The quiet reference band is noted only when the broadband level is above -30 dB, so an input
    // that is quiet overall does not produce this remark.
    if (r.referenceRelative < 0.15f && r.levelDb[0] > -30.0f)
        return "The mid-range reference band (400-800 Hz) is very quiet, suggesting a heavily filtered or bass-heavy "
               "source.";
    return {};
}

juce::String describeRecommendation (const AnalysisResult& r, TargetMode mode)
{
    const auto c = r.confidence;
    // The class is stored as an int and cast back here. Values outside the listed classes fall to
    // the default and give no sentence.
    switch (static_cast<LowEndClass> (r.lowEndClass))
    {
        case LowEndClass::balanced:
            return "Overall, the low-end of " + targetName (mode) + " appears well balanced.";
        case LowEndClass::lowMidBuildup:
            return c == 2 ? juce::String ("Low-mid correction is recommended to improve clarity.")
                          : confidencePrefix (c) + "low-mid correction is recommended to improve clarity.";
        case LowEndClass::strongSub:
            return c == 2 ? juce::String ("Sub control is recommended to improve headroom and punch.")
                          : confidencePrefix (c) + "sub control is recommended to improve headroom and punch.";
        case LowEndClass::mudAndSub:
            // Confidence 0 gives "may benefit from"; every other value gives "would benefit from".
            return juce::String ("Both the sub and low-mid regions ") + (c != 0 ? "would benefit from" : "may benefit from")
                   + " correction to restore clarity and control.";
        case LowEndClass::thinLowEnd:
            return "The low-end content is minimal. Applying heavy processing is not recommended.";
        case LowEndClass::none:
        default:
            return {};
    }
}

juce::String buildExplanation (const AnalysisResult& r, TargetMode mode)
{
    // A result with class none is caught here, so describeRecommendation's none case is never
    // reached through this path.
    if (! r.valid || r.lowEndClass == static_cast<int> (LowEndClass::none))
        return "Analysis incomplete. Play audio through the plugin and press Analyse.";

    juce::StringArray sentences;
    // The list order is the sentence order in the paragraph. Skipping empty strings keeps the join
    // free of doubled spaces.
    for (const auto& sentence : { describeSignalLevel (r.levelDb[0], r.confidence), describeSub (r, mode),
                                  describeLowMid (r), describeReference (r), describeRecommendation (r, mode) })
        if (sentence.isNotEmpty())
            sentences.add (sentence);

    return sentences.joinIntoString (" ");
}
} // namespace Quorvix
