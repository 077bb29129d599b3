// The measurement and judgement rules of an analysis, case by case.
#include "analysis/AnalysisRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Quorvix;

// The cases pin where rmsDecibels clamps: no samples, all zeros, a NaN among the samples and very
// small values all read the silence level of -60 dB. A constant 1e-6, whose true level is -120 dB,
// reads -100 dB, so quiet but non-silent material can sit below the level used for silence.
TEST (Levels, RmsDecibels)
{
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        float expected;
    };
    const Case cases[] = {
        { "empty", {}, -60.0f },
        { "zeros", std::vector<float> (64, 0.0f), -60.0f },
        { "constant 1", std::vector<float> (64, 1.0f), 0.0f },
        { "constant 0.1", std::vector<float> (64, 0.1f), -20.0f },
        { "constant 1e-6 hits the floor", std::vector<float> (64, 1.0e-6f), -100.0f },
        { "at the silence threshold", std::vector<float> (64, 1.0e-8f), -60.0f },
        { "not a number", { 0.5f, std::numeric_limits<float>::quiet_NaN() }, -60.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (rmsDecibels (c.samples.data(), (int) c.samples.size()), c.expected, 1.0e-4f) << c.what;

    // A null pointer with a positive count must read as silence, not as samples.
    EXPECT_EQ (rmsDecibels (nullptr, 10), -60.0f);
    const std::vector<float> half { 1.0f, 1.0f, 0.0f, 0.0f };
    // With a count of 2 only the two ones are averaged, giving rms 1 and 0 dB; taking all four
    // would give rms sqrt(0.5), about -3 dB.
    EXPECT_NEAR (rmsDecibels (half.data(), 2), 0.0f, 1.0e-6f) << "only the first count samples";
    // A sum of squares of 0.64 over 64 samples is a mean square of 0.01 and an rms of 0.1, which
    // is -20 dB, the same as the constant 0.1 case.
    EXPECT_NEAR (decibelsFromSumOfSquares (64.0 * 0.01, 64), -20.0f, 1.0e-4f);
    // A slightly negative sum, as cancellation in a running sum can leave, must read -60 dB.
    EXPECT_EQ (decibelsFromSumOfSquares (-1.0e-12, 64), -60.0f) << "rounding below zero is silence";
}

// Squares of samples above about 1.8e19 overflow a float sum; overflowed
// filters leave infinities and NaN. Every level stays finite and comparable.
TEST (Levels, OverflowingSamplesReadFiniteLevels)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto largest = std::numeric_limits<float>::max();
    // The expected levels are worked out in double, so an rms near the float maximum does not
    // overflow while the expectation is being computed.
    const auto dB = [] (double rms) { return (float) (20.0 * std::log10 (rms)); };
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        float expected;
    };
    // Each expectation is the exact rms in dB. For example, 3e38 with half the samples zero has a
    // mean square of 4.5e76 and an rms of 3e38/sqrt 2, which is about 766.5 dB, or 3 dB under the
    // 769.5 dB of the alternating case.
    const Case cases[] = {
        { "finite samples whose squares overflow the sum", std::vector<float> (64, 1.0e19f), dB (1.0e19) },
        { "near the largest float, alternating sign", { 3.0e38f, -3.0e38f, 3.0e38f, -3.0e38f }, dB (3.0e38) },
        { "half of them zero", { 3.0e38f, 0.0f, -3.0e38f, 0.0f }, dB (3.0e38 / std::sqrt (2.0)) },
        { "the largest float: its rms cannot round up to inf", std::vector<float> (64, largest), dB (largest) },
        { "infinities count as the largest float", { inf, -inf, inf }, dB (largest) },
        { "NaN among infinities is not a number: silence", { -inf, nan, nan, -inf }, -60.0f },
    };
    // Both the pointer form and the shared vector form must give the same level for every case.
    for (const auto& c : cases)
    {
        const auto count = (int) c.samples.size();
        EXPECT_NEAR (rmsDecibels (c.samples.data(), count), c.expected, 1.0e-3f) << c.what;
        EXPECT_NEAR (sharedRmsDecibels (c.samples, count), c.expected, 1.0e-3f) << c.what;
    }

    // Two such levels still compare: a band as loud as the broadband signal.
    const std::vector<float> infinities (16, inf), huge (16, 3.0e38f);
    // The infinities read as the largest float, about 3.4e38, which is a little above the 3e38
    // broadband, so the band is louder than the broadband and its relative level clamps to 1.
    EXPECT_EQ (relativeBandLevel (rmsDecibels (infinities.data(), 16), rmsDecibels (huge.data(), 16)), 1.0f);
}

TEST (Levels, RelativeBandLevel)
{
    struct Case
    {
        float band, broadband, expected;
    };
    // The cases agree with a linear map over 20 dB: 10 dB under broadband gives 0.5, 20 dB under
    // gives 0, and equal or above clamps to 1. A broadband level of exactly -60 dB counts as
    // silent and gives 0, but -59.9 dB does not.
    const Case cases[] = {
        { -20.0f, -60.0f, 0.0f },  // silent broadband
        { -20.0f, -59.9f, 1.0f },  // just above silence, band far above: clamped
        { -30.0f, -20.0f, 0.5f },
        { -40.0f, -20.0f, 0.0f },
        { -45.0f, -20.0f, 0.0f },  // clamped below
        { -10.0f, -20.0f, 1.0f },  // clamped above
    };
    for (const auto& c : cases)
        EXPECT_NEAR (relativeBandLevel (c.band, c.broadband), c.expected, 1.0e-6f) << c.band << " vs " << c.broadband;
}

// The centres start at 20 Hz and grow by a fixed ratio, so band 18 lands at 120 Hz when the ratio
// is 6^(1/18), about 1.1048. Band 9 is then 20·sqrt 6, about 48.99 Hz.
TEST (Levels, NarrowBandCentres)
{
    EXPECT_FLOAT_EQ (narrowBandCentre (0), 20.0f);
    EXPECT_NEAR (narrowBandCentre (9), 48.99f, 0.01f);
    EXPECT_NEAR (narrowBandCentre (18), 120.0f, 1.0e-3f);
    for (int k = 1; k < numNarrowBands; ++k)
        EXPECT_NEAR (narrowBandCentre (k) / narrowBandCentre (k - 1), 1.105f, 0.001f);
}

TEST (Rules, ClassThresholdsPerTarget)
{
    struct Case
    {
        float s, m;
        int mode;
        LowEndClass expected;
    };
    // Each pair of rows brackets a threshold for one mode. Mode 0 elevates sub above 0.6 and
    // low-mid between 0.58 and 0.59. Mode 1 uses 0.75 and 0.6. Mode 2 lies between 0.70 and 0.71
    // for sub and between 0.52 and 0.53 for low-mid. Mode 3 uses 0.62 and 0.55.
    const Case cases[] = {
        { 0.60f, 0.58f, 0, LowEndClass::balanced }, // equal to a threshold is not elevated
        { 0.61f, 0.30f, 0, LowEndClass::strongSub },
        { 0.30f, 0.59f, 0, LowEndClass::lowMidBuildup },
        { 0.61f, 0.59f, 0, LowEndClass::mudAndSub },
        { 0.75f, 0.50f, 1, LowEndClass::balanced },
        { 0.7501f, 0.50f, 1, LowEndClass::strongSub },
        { 0.50f, 0.60f, 1, LowEndClass::balanced },
        { 0.50f, 0.61f, 1, LowEndClass::lowMidBuildup },
        { 0.70f, 0.52f, 2, LowEndClass::balanced },
        { 0.71f, 0.53f, 2, LowEndClass::mudAndSub },
        { 0.62f, 0.55f, 3, LowEndClass::balanced },
        { 0.63f, 0.30f, 3, LowEndClass::strongSub },
        { 0.30f, 0.56f, 3, LowEndClass::lowMidBuildup },
        { 0.61f, 0.30f, 7, LowEndClass::strongSub },     // unknown mode: mix bus thresholds
        { 0.50f, 0.59f, 7, LowEndClass::lowMidBuildup }, // (bass would call this balanced)
        { 0.20f, 0.19f, 0, LowEndClass::balanced },      // not thin: S is not under 0.2
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyLowEnd (c.s, c.m, static_cast<TargetMode> (c.mode)), static_cast<int> (c.expected))
            << "S " << c.s << " M " << c.m << " mode " << c.mode;

    // With both S and M at 0.19, every known mode reads thin; the last table row shows that 0.2
    // itself is not thin.
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ (classifyLowEnd (0.19f, 0.19f, static_cast<TargetMode> (mode)), static_cast<int> (LowEndClass::thinLowEnd));
}

TEST (Rules, Confidence)
{
    struct Case
    {
        float level;
        int filled, required;
        float spread;
        int expected;
    };
    // The rows show that a capture shorter than required, or a level of -50 dB, gives 0. A level
    // above -30 dB together with a spread above 0.2 gives 2, and missing either of the two gives
    // 1.
    const Case cases[] = {
        { -20.0f, 95999, 96000, 0.5f, 0 }, // short of the required length
        { -20.0f, 96000, 96000, 0.5f, 2 },
        { -20.0f, 384000, 96000, 0.21f, 2 },
        { -30.0f, 96000, 96000, 0.5f, 1 }, // -30 is not above -30
        { -20.0f, 96000, 96000, 0.2f, 1 }, // spread 0.2 is not above 0.2
        { -49.9f, 96000, 96000, 0.0f, 1 },
        { -50.0f, 96000, 96000, 0.5f, 0 },
        { -20.0f, 512, 0, 0.5f, 2 },       // no requirement: any count is enough
    };
    for (const auto& c : cases)
        EXPECT_EQ (confidenceLevel (c.level, c.filled, c.required, c.spread), c.expected)
            << c.level << " dB, " << c.filled << "/" << c.required << ", spread " << c.spread;
}

// findPeakInLevels returns the centre frequency of the peak band, or 0 when there is no peak, and
// writes gain and Q through its reference arguments.
TEST (Rules, PeakSearch)
{
    using Levels = std::array<float, numNarrowBands>;
    auto flat = [] (float level) {
        Levels l;
        l.fill (level);
        return l;
    };

    struct Case
    {
        const char* what;
        Levels levels;
        float subDb, broadbandDb;
        int expectedBand; // -1: no peak
        float gain, q;
    };
    std::vector<Case> cases;

    auto clear = flat (-30.0f);
    // A band 10 dB above its flat neighbours drives gain and Q to their limits of -9 dB and Q 3.
    clear[5] = -20.0f; // prominence 10: gain and Q at their limits
    cases.push_back ({ "clear peak", clear, -20.0f, -20.0f, 5, -9.0f, 3.0f });

    auto tie = flat (-30.0f);
    tie[4] = -20.0f;
    tie[6] = -20.0f;
    // Band 6 lies within three bands of band 4, so it raises the mean that band 4 is compared
    // against, and gain and Q end below their limits.
    cases.push_back ({ "tie goes to the lower band", tie, -20.0f, -20.0f, 4, -8.16667f, 2.88333f });

    // The ends have neighbours on one side only; the bands further away would
    // pull the mean up and hide the peak.
    auto low = flat (-11.5f);
    low[0] = -10.0f;
    low[1] = low[2] = low[3] = -12.0f;
    // Band 0 at -10 dB is compared with bands 1 to 3 at -12 dB, a prominence of exactly 2. If the
    // -11.5 dB bands further out were counted, the mean would rise and the prominence would fall
    // under 2. A prominence of 2 gives the lowest gain and Q, -3.1 dB and 1.3.
    cases.push_back ({ "band 0 against bands 1 to 3, prominence exactly 2", low, -20.0f, -20.0f, 0, -3.1f, 1.3f });

    auto high = flat (-11.5f);
    high[18] = -10.0f;
    high[15] = high[16] = high[17] = -12.0f;
    cases.push_back ({ "band 18 against bands 15 to 17", high, -20.0f, -20.0f, 18, -3.1f, 1.3f });

    auto weak = flat (-12.0f);
    // Here the prominence is 12 - 10.0625 = 1.9375, just under 2, so no peak is reported.
    weak[9] = -10.0625f;
    cases.push_back ({ "prominence under 2", weak, -20.0f, -20.0f, -1, 0.0f, 0.0f });

    // This pair pins the sub gate: a sub level exactly 10 dB under broadband still allows the
    // search, while 10.0625 dB under suppresses it even though the peak is clear.
    cases.push_back ({ "sub exactly 10 dB under broadband", clear, -30.0f, -20.0f, 5, -9.0f, 3.0f });
    cases.push_back ({ "sub more than 10 dB under broadband", clear, -30.0625f, -20.0f, -1, 0.0f, 0.0f });

    for (const auto& c : cases)
    {
        // Sentinel values show whether the search wrote its outputs; without a peak, gain must
        // keep 123.
        float gain = 123.0f;
        float q = 456.0f;
        const auto frequency = findPeakInLevels (c.levels, c.subDb, c.broadbandDb, gain, q);
        if (c.expectedBand < 0)
        {
            EXPECT_EQ (frequency, 0.0f) << c.what;
            EXPECT_EQ (gain, 123.0f) << c.what << ": untouched without a peak";
            continue;
        }
        EXPECT_EQ (frequency, narrowBandCentre (c.expectedBand)) << c.what;
        EXPECT_NEAR (gain, c.gain, 1.0e-4f) << c.what;
        EXPECT_NEAR (q, c.q, 1.0e-4f) << c.what;
    }
}

TEST (Rules, SuggestedSettings)
{
    struct Case
    {
        const char* what;
        LowEndClass cls;
        float s, m, severity;
        int mode;
        float mud, tightness, focus, mix;
    };
    // The severity from S 0.3, M 0.8 and 0.2 is 0.529, and it feeds the low-mid case so that the
    // suggestions are tested on a computed severity.
    const auto exampleSeverity = severityOf (0.3f, 0.8f, 0.2f);
    EXPECT_NEAR (exampleSeverity, 0.529f, 1.0e-6f);

    // In the mudAndSub kick rows only the severity changes. Going from 0.2499 to 0.25 lifts mud
    // and tightness from 55 to 75, and 0.5 lifts tightness again to 88. An unknown class with an
    // unknown mode gives the fallback 0, 30, 40, 50.
    const Case cases[] = {
        { "low-mid build-up, mix bus", LowEndClass::lowMidBuildup, 0.3f, 0.8f, exampleSeverity, 0, 56.0f, 33.0f, 79.0f, 100.0f },
        { "balanced kick, under every limit", LowEndClass::balanced, 0.5f, 0.5f, 0.1f, 2, 5.0f, 22.0f, 38.5f, 75.0f },
        { "thin, mix bus", LowEndClass::thinLowEnd, 0.0f, 0.0f, 0.0f, 0, 0.0f, 7.5f, 30.0f, 25.0f },
        { "strong sub, drum bus", LowEndClass::strongSub, 0.8f, 0.2f, 0.6f, 3, 13.3f, 76.95f, 50.0f, 100.0f },
        { "strong sub, bass", LowEndClass::strongSub, 0.8f, 0.2f, 0.6f, 1, 12.6f, 52.65f, 50.0f, 100.0f },
        { "both, kick, severity under 0.25", LowEndClass::mudAndSub, 1.0f, 1.0f, 0.2499f, 2, 55.0f, 55.0f, 88.0f, 100.0f },
        { "both, kick, severity 0.25", LowEndClass::mudAndSub, 1.0f, 1.0f, 0.25f, 2, 75.0f, 75.0f, 88.0f, 100.0f },
        { "both, kick, severity 0.5", LowEndClass::mudAndSub, 1.0f, 1.0f, 0.5f, 2, 75.0f, 88.0f, 88.0f, 100.0f },
        { "no class, unknown mode", LowEndClass::none, 0.5f, 0.5f, 0.6f, 9, 0.0f, 30.0f, 40.0f, 50.0f },
    };
    for (const auto& c : cases)
    {
        AnalysisResult r;
        // Only class, S, M and severity are set, so the suggestions come from these and the mode
        // alone.
        r.lowEndClass = static_cast<int> (c.cls);
        r.subRelative = c.s;
        r.lowMidRelative = c.m;
        r.severity = c.severity;
        suggestSettings (r, static_cast<TargetMode> (c.mode));
        EXPECT_NEAR (r.suggestedMud, c.mud, 1.0e-4f) << c.what;
        EXPECT_NEAR (r.suggestedTightness, c.tightness, 1.0e-4f) << c.what;
        EXPECT_NEAR (r.suggestedFocus, c.focus, 1.0e-4f) << c.what;
        EXPECT_NEAR (r.suggestedMix, c.mix, 1.0e-4f) << c.what;
    }
}

TEST (Rules, ResultTexts)
{
    struct Case
    {
        LowEndClass cls;
        float mud, tightness, focus, mix;
        float peakFrequency, peakGain; // 0: no peak
        int confidence;
        const char* title;
        const char* detail;
        const char* confidenceText;
    };
    const auto peak = narrowBandCentre (8);
    // The rows show that with a peak the shelf is named at the peak frequency: narrowBandCentre
    // (8) prints as 44.3481 and 120 prints as 120. Below 40 Hz the shelf is named at 40 Hz, and
    // without a peak it is named at 80 Hz. Confidence 0 and an out-of-range confidence of 7 both
    // give the low-confidence text.
    const Case cases[] = {
        { LowEndClass::balanced, 4.0f, 15.0f, 35.0f, 75.0f, 0, 0, 2, "Balanced low-end",
          "Light processing - Mud 4.0%, Mix 75%", "High confidence" },
        { LowEndClass::lowMidBuildup, 56.0f, 33.0f, 79.0f, 100.0f, 0, 0, 1, "Low-mid buildup detected",
          "-8.4 dB cut at 250 Hz  Q 3.3", "Medium confidence" },
        { LowEndClass::strongSub, 10.0f, 60.0f, 40.0f, 100.0f, 0, 0, 0, "Strong sub energy present",
          "-9.0 dB shelf at 80 Hz", "Low confidence - signal too quiet" },
        { LowEndClass::strongSub, 10.0f, 60.0f, 40.0f, 100.0f, peak, -5.5f, 2, "Strong sub energy present",
          "-9.0 dB shelf at 44.3481 Hz  +  -5.5 dB cut at 44.3481 Hz", "High confidence" },
        // Below 40 Hz the shelf is named at the corner the tone chain uses; the cut
        // keeps the peak's own frequency.
        { LowEndClass::strongSub, 10.0f, 60.0f, 40.0f, 100.0f, narrowBandCentre (2), -8.9f, 2, "Strong sub energy present",
          "-9.0 dB shelf at 40 Hz  +  -8.9 dB cut at 24.4057 Hz", "High confidence" },
        { LowEndClass::mudAndSub, 60.0f, 40.0f, 50.0f, 100.0f, narrowBandCentre (0), -6.0f, 2, "Mud and sub both elevated",
          "-9.0 dB at 250 Hz  +  -6.0 dB shelf at 40 Hz  +  -6.0 dB cut at 20 Hz", "High confidence" },
        { LowEndClass::mudAndSub, 60.0f, 40.0f, 50.0f, 100.0f, 0, 0, 2, "Mud and sub both elevated",
          "-9.0 dB at 250 Hz  +  -6.0 dB shelf at 80 Hz", "High confidence" },
        { LowEndClass::mudAndSub, 60.0f, 40.0f, 50.0f, 100.0f, 120.0f, -9.0f, 2, "Mud and sub both elevated",
          "-9.0 dB at 250 Hz  +  -6.0 dB shelf at 120 Hz  +  -9.0 dB cut at 120 Hz", "High confidence" },
        { LowEndClass::thinLowEnd, 0.0f, 7.5f, 30.0f, 25.0f, 0, 0, 0, "Thin low-end detected",
          "Low-end content is minimal - heavy processing not recommended", "Low confidence - signal too quiet" },
        { LowEndClass::none, 0.0f, 50.0f, 50.0f, 75.0f, 0, 0, 7, "Analysing...", "", "Low confidence - signal too quiet" },
    };
    for (const auto& c : cases)
    {
        AnalysisResult r;
        r.lowEndClass = static_cast<int> (c.cls);
        r.suggestedMud = c.mud;
        r.suggestedTightness = c.tightness;
        r.suggestedFocus = c.focus;
        r.suggestedMix = c.mix;
        // A frequency of 0 marks "no peak" in the table, so hasPeak is derived from it and the two
        // cannot disagree.
        r.hasPeak = c.peakFrequency > 0.0f;
        r.peakFrequency = c.peakFrequency;
        r.peakGainDb = c.peakGain;
        r.confidence = c.confidence;
        buildResultTexts (r);
        EXPECT_EQ (r.title, juce::String (c.title));
        EXPECT_EQ (r.detail, juce::String (c.detail));
        EXPECT_EQ (r.confidenceText, juce::String (c.confidenceText));
    }
}

// These defaults are what an unfinished analysis reports. The Q of 1.4 also comes back from a
// finished analysis that found no peak.
TEST (Rules, DefaultRecord)
{
    const AnalysisResult r;
    EXPECT_FALSE (r.valid);
    EXPECT_EQ (r.lowEndClass, 0);
    for (auto level : r.levelDb)
        EXPECT_EQ (level, -60.0f);
    EXPECT_EQ (r.suggestedMud, 0.0f);
    EXPECT_EQ (r.suggestedTightness, 50.0f);
    EXPECT_EQ (r.suggestedFocus, 50.0f);
    EXPECT_EQ (r.suggestedMix, 75.0f);
    EXPECT_FALSE (r.hasPeak);
    EXPECT_EQ (r.peakQ, 1.4f);
    EXPECT_TRUE (r.title.isEmpty() && r.detail.isEmpty() && r.confidenceText.isEmpty());
}
