/*
 * Turns the measured relative levels of one capture into a low-end class, a severity, a confidence
 * level, an optional sub-peak cut, four suggested settings and the texts shown for them. The
 * target mode enters twice: it picks the class thresholds and it scales the suggested mud,
 * tightness and focus. suggestSettings reads the class, relative levels and severity already
 * stored in the result, and buildResultTexts reads the suggestions, peak and confidence, so both
 * run after those fields are filled, the texts last.
 */
#include "analysis/AnalysisRules.h"

#include "analysis/LowEndAnalyser.h"

namespace Quorvix
{
namespace
{
struct ClassThresholds
{
    float sub;
    float lowMid;
};

// Any mode without its own case, not only mixBus, falls to the mix-bus thresholds; classifyLowEnd
// compares strictly above them.
ClassThresholds thresholdsFor (TargetMode mode) noexcept
{
    switch (mode)
    {
        case TargetMode::bass: return { 0.75f, 0.60f };
        case TargetMode::kick: return { 0.70f, 0.52f };
        case TargetMode::drumBus: return { 0.62f, 0.55f };
        case TargetMode::mixBus:
        default: return { 0.60f, 0.58f };
    }
}

struct Settings
{
    float mud, tightness, focus, mix;
};

// s and m are the relative sub and low-mid levels; each class raises the settings it targets with
// them, for example strongSub with s = 0.8 gives tightness 45 + 36 = 81.
Settings baseSettings (int lowEndClass, float s, float m) noexcept
{
    switch (static_cast<LowEndClass> (lowEndClass))
    {
        case LowEndClass::balanced: return { 5.0f, 20.0f, 35.0f, 75.0f };
        case LowEndClass::lowMidBuildup: return { 30.0f + 50.0f * m, 20.0f + 30.0f * m, 55.0f + 30.0f * m, 100.0f };
        case LowEndClass::strongSub: return { 10.0f + 20.0f * m, 45.0f + 45.0f * s, 30.0f + 25.0f * s, 100.0f };
        case LowEndClass::mudAndSub: return { 35.0f + 40.0f * m, 40.0f + 40.0f * s, 50.0f + 30.0f * m, 100.0f };
        case LowEndClass::thinLowEnd: return { 0.0f, 10.0f, 30.0f, 25.0f };
        case LowEndClass::none:
        default: return { 0.0f, 30.0f, 40.0f, 50.0f };
    }
}

// Scale factors for mud, tightness and focus; the mix is never scaled.
std::array<float, 3> targetScale (TargetMode mode) noexcept
{
    switch (mode)
    {
        case TargetMode::mixBus: return { 0.8f, 0.75f, 1.0f };
        case TargetMode::bass: return { 0.9f, 0.65f, 1.0f };
        case TargetMode::kick: return { 1.0f, 1.1f, 1.1f };
        case TargetMode::drumBus: return { 0.95f, 0.95f, 1.0f };
        default: return { 1.0f, 1.0f, 1.0f };
    }
}

// Upper bound for the suggested mud and tightness only: severity 0.3 caps them at 75, and 0.5 or
// more leaves the full 100.
float severityLimit (float severity) noexcept
{
    if (severity < 0.25f)
        return 55.0f;
    if (severity < 0.5f)
        return 75.0f;
    return 100.0f;
}

juce::String d1 (float x) { return juce::String (x, 1); }
juce::String d0 (float x) { return juce::String (x, 0); }
} // namespace

// Low-mid weighs slightly more than sub, and a high reference level lowers the result: s = 0.8, m
// = 0.6, r = 0.5 gives (0.36 + 0.33) * 0.8 = 0.552.
float severityOf (float s, float m, float r) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (0.45f * s + 0.55f * m) * (1.0f - 0.4f * r));
}

// A required count of zero or less is taken as one, so the division never sees zero.
int confidenceLevel (float broadbandDb, int filled, int required, float spread) noexcept
{
    const auto fraction = juce::jlimit (0.0f, 1.0f,
                                        static_cast<float> (filled) / static_cast<float> (juce::jmax (required, 1)));
    if (fraction < 1.0f)
        return 0;
    // High needs both a level above -30 dB and a spread above 0.2; a loud but flat capture drops
    // to medium, and anything at -50 dB or below stays low.
    if (broadbandDb > -30.0f && spread > 0.2f)
        return 2;
    if (broadbandDb > -50.0f)
        return 1;
    return 0;
}

int classifyLowEnd (float subRelative, float lowMidRelative, TargetMode mode) noexcept
{
    const auto t = thresholdsFor (mode);
    const auto subHigh = subRelative > t.sub;
    const auto lowMidHigh = lowMidRelative > t.lowMid;

    // Tested before the mode thresholds, so a capture with both relative levels under 0.2 is thin
    // whatever the mode.
    if (subRelative < 0.2f && lowMidRelative < 0.2f)
        return static_cast<int> (LowEndClass::thinLowEnd);
    if (subHigh && lowMidHigh)
        return static_cast<int> (LowEndClass::mudAndSub);
    if (subHigh)
        return static_cast<int> (LowEndClass::strongSub);
    if (lowMidHigh)
        return static_cast<int> (LowEndClass::lowMidBuildup);
    return static_cast<int> (LowEndClass::balanced);
}

float findPeakInLevels (const std::array<float, numNarrowBands>& levels,
                        float subDb, float broadbandDb, float& gainDb, float& q) noexcept
{
    // The strict comparison keeps the lowest index when several bands share the maximum.
    int p = 0;
    for (int k = 1; k < numNarrowBands; ++k)
        if (levels[(size_t) k] > levels[(size_t) p])
            p = k;

    // Near either end the window is cut short, so fewer than six neighbours are averaged.
    const auto first = juce::jmax (p - 3, 0);
    const auto last = juce::jmin (p + 3, numNarrowBands - 1);
    float sum = 0.0f;
    int neighbours = 0;
    for (int k = first; k <= last; ++k)
    {
        if (k == p)
            continue;
        sum += levels[(size_t) k];
        ++neighbours;
    }
    const auto prominence = levels[(size_t) p] - sum / static_cast<float> (neighbours);

    if (prominence < 2.0f)
        return 0.0f;
    // Checked after the prominence test; either failure returns 0 and leaves gainDb and q
    // untouched.
    if (subDb < broadbandDb - 10.0f)
        return 0.0f;

    // Stronger peaks get deeper and narrower cuts: prominence 5 gives -5.5 dB at Q 2.05, while
    // prominence 10 would give -9.5 dB and Q 3.3, both clamped to -9 dB and Q 3.
    gainDb = juce::jlimit (-9.0f, -2.0f, -(0.8f * prominence + 1.5f));
    q = juce::jlimit (0.8f, 3.0f, 0.25f * prominence + 0.8f);
    return narrowBandCentre (p);
}

float findPeak (const CaptureRings& rings, int count, float subDb, float broadbandDb,
                float& gainDb, float& q) noexcept
{
    // Too short a capture yields no peak, and the caller's gainDb and q keep their values.
    if (count < LowEndAnalyser::minAnalysisSamples)
        return 0.0f;

    std::array<float, numNarrowBands> levels {};
    for (int k = 0; k < numNarrowBands; ++k)
        levels[(size_t) k] = sharedRmsDecibels (rings.bands[(size_t) k], count);

    return findPeakInLevels (levels, subDb, broadbandDb, gainDb, q);
}

void suggestSettings (AnalysisResult& r, TargetMode mode) noexcept
{
    // Example: strongSub with s = 0.8, m = 0.3 for mixBus gives mud 16 * 0.8 = 12.8 and tightness
    // 81 * 0.75 = 60.75; severity 0.2 then caps tightness at 55.
    auto s = baseSettings (r.lowEndClass, r.subRelative, r.lowMidRelative);
    const auto scale = targetScale (mode);
    s.mud *= scale[0];
    s.tightness *= scale[1];
    s.focus *= scale[2];

    const auto limit = severityLimit (r.severity);
    r.suggestedMud = juce::jlimit (0.0f, limit, s.mud);
    r.suggestedTightness = juce::jlimit (0.0f, limit, s.tightness);
    // Focus and mix are held only to 0..100, not to the severity limit.
    r.suggestedFocus = juce::jlimit (0.0f, 100.0f, s.focus);
    r.suggestedMix = juce::jlimit (0.0f, 100.0f, s.mix);
}

juce::String titleForClass (int lowEndClass)
{
    switch (static_cast<LowEndClass> (lowEndClass))
    {
        case LowEndClass::balanced: return "Balanced low-end";
        case LowEndClass::lowMidBuildup: return "Low-mid buildup detected";
        case LowEndClass::strongSub: return "Strong sub energy present";
        case LowEndClass::mudAndSub: return "Mud and sub both elevated";
        case LowEndClass::thinLowEnd: return "Thin low-end detected";
        case LowEndClass::none:
        default: return "Analysing...";
    }
}

juce::String confidenceTextFor (int confidence)
{
    switch (confidence)
    {
        case 1: return "Medium confidence";
        case 2: return "High confidence";
        default: return "Low confidence - signal too quiet";
    }
}

void buildResultTexts (AnalysisResult& r)
{
    // The same figures the tone chain derives from these settings.
    const auto mudDb = -(r.suggestedMud / 100.0f) * 15.0f;
    const auto shelfDb = -(r.suggestedTightness / 100.0f) * 15.0f;
    const auto mudQ = (r.suggestedFocus / 100.0f) * 3.5f + 0.5f;
    // The shelf's corner as the tone chain will place it: the peak frequency held
    // within 40 Hz to 120 Hz, or 80 Hz without a peak.
    const auto shelfFrequency = r.hasPeak ? juce::jlimit (40.0f, 120.0f, r.peakFrequency) : 80.0f;

    // Classes 3 and 4 name the sub-peak cut exactly when Apply will set one.
    const auto peakClause = r.hasPeak
                                ? "  +  " + d1 (r.peakGainDb) + " dB cut at " + d0 (r.peakFrequency) + " Hz"
                                : juce::String();

    juce::String detail;
    switch (static_cast<LowEndClass> (r.lowEndClass))
    {
        case LowEndClass::balanced:
            detail = "Light processing - Mud " + d1 (r.suggestedMud) + "%, Mix " + d0 (r.suggestedMix) + "%";
            break;
        case LowEndClass::lowMidBuildup:
            detail = d1 (mudDb) + " dB cut at 250 Hz" + "  Q " + d1 (mudQ);
            break;
        case LowEndClass::strongSub:
            detail = d1 (shelfDb) + " dB shelf at " + d0 (shelfFrequency) + " Hz" + peakClause;
            break;
        case LowEndClass::mudAndSub:
            detail = d1 (mudDb) + " dB at 250 Hz  +  " + d1 (shelfDb) + " dB shelf at " + d0 (shelfFrequency) + " Hz"
                     + peakClause;
            break;
        case LowEndClass::thinLowEnd:
            detail = "Low-end content is minimal - heavy processing not recommended";
            break;
        // An unclassified result keeps an empty detail line while its title reads as still
        // analysing.
        case LowEndClass::none:
        default:
            break;
    }

    r.title = titleForClass (r.lowEndClass);
    r.detail = detail;
    r.confidenceText = confidenceTextFor (r.confidence);
}
} // namespace Quorvix
