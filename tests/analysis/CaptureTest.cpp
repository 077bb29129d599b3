// The capture and the finished analysis on real signals, through the processor.
#include "ResultNumbers.h"
#include "SignalRig.h"
#include "analysis/Levels.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

using namespace AnalysisTesting;

TEST (Capture, DoneFlagRisesWhenTheMaterialAllows)
{
    struct Case
    {
        const char* what;
        Signal signal;
        int expectedBlocks;
    };
    const Case cases[] = {
        { "loud, varied: right after two seconds", sine (50.0f, 0.4f), twoSeconds / blockSize },
        { "-40 dB: only when the rings are full", sine (50.0f, 0.01414f), eightSeconds / blockSize },
        { "loud but uniform: only when full", noise (0.3f), eightSeconds / blockSize },
        { "silence: only when full", [] (int64_t) { return 0.0f; }, eightSeconds / blockSize },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        EXPECT_EQ (rig.blocksUntilDone (c.signal, 900), c.expectedBlocks) << c.what;
    }
}

TEST (Capture, ProgressAndBlockLimits)
{
    QuorvixProcessor unprepared;
    EXPECT_EQ (unprepared.getAnalysisProgress(), 0.0f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    block.clear();
    unprepared.processBlock (block, midi);
    EXPECT_EQ (unprepared.analyser.capturedSamples.load(), 0) << "nothing is captured before prepare";

    Rig rig;
    const auto tone = sine (80.0f, 0.3f);
    rig.play (tone, 48000);
    EXPECT_FLOAT_EQ (rig.processor->getAnalysisProgress(), 0.5f);

    rig.play (tone, 8192, 8192);
    EXPECT_EQ (rig.captured(), 48000 + 8192) << "a block of 8192 is captured";
    rig.play (tone, 8193, 8193);
    EXPECT_EQ (rig.captured(), 48000 + 8192) << "a block of 8193 is ignored";

    rig.play (tone, 0, 0);
    EXPECT_EQ (rig.captured(), 48000 + 8192) << "an empty block changes nothing";

    rig.play (tone, 9 * 48000);
    EXPECT_EQ (rig.captured(), eightSeconds) << "the count stops at the ring capacity";
    EXPECT_EQ (rig.processor->getAnalysisProgress(), 1.0f);

    rig.processor->releaseResources();
    EXPECT_EQ (rig.processor->getAnalysisProgress(), 0.0f);
    EXPECT_FALSE (rig.processor->analyser.analysisDone.load());
}

TEST (Capture, FewerChannelsAndOppositeChannels)
{
    Rig rig;
    juce::AudioBuffer<float> mono (1, blockSize);
    for (int i = 0; i < blockSize; ++i)
        mono.setSample (0, i, 0.5f);
    rig.processor->processBlock (mono, rig.midi);
    EXPECT_EQ (rig.captured(), blockSize);

    // Left and right cancel: the capture hears silence.
    juce::AudioBuffer<float> opposite (2, blockSize);
    Rig silentRig;
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = std::sin ((float) (b * blockSize + i) * 0.01f);
            opposite.setSample (0, i, x);
            opposite.setSample (1, i, -x);
        }
        silentRig.processor->processBlock (opposite, silentRig.midi);
    }
    EXPECT_EQ (silentRig.analyse().levelDb[0], -60.0f);
}

TEST (Analysis, FinishedResultsOnRealSignals)
{
    {
        Rig rig;
        rig.play ([] (int64_t) { return 0.0f; }, eightSeconds);
        const auto r = rig.analyse();
        EXPECT_TRUE (r.valid);
        EXPECT_EQ (r.lowEndClass, (int) LowEndClass::thinLowEnd);
        EXPECT_EQ (r.confidence, 0);
        EXPECT_EQ (r.confidenceText, juce::String ("Low confidence - signal too quiet"));
        for (auto level : r.levelDb)
            EXPECT_EQ (level, -60.0f);
        EXPECT_EQ (r.severity, 0.0f);
        EXPECT_FLOAT_EQ (r.suggestedMud, 0.0f);
        EXPECT_FLOAT_EQ (r.suggestedTightness, 7.5f);
        EXPECT_FLOAT_EQ (r.suggestedFocus, 30.0f);
        EXPECT_FLOAT_EQ (r.suggestedMix, 25.0f);
    }
    {
        Rig rig;
        rig.play (sine (50.0f, 0.4f), twoSeconds);
        const auto r = rig.analyse();
        EXPECT_EQ (r.lowEndClass, (int) LowEndClass::strongSub);
        EXPECT_EQ (r.confidence, 2);
        ASSERT_TRUE (r.hasPeak);
        EXPECT_EQ (r.peakFrequency, narrowBandCentre (9)) << "the band centre nearest 50 Hz";
        EXPECT_LE (r.peakGainDb, -3.1f);
        EXPECT_GE (r.peakGainDb, -9.0f);
        EXPECT_TRUE (r.detail.endsWith (" dB cut at " + juce::String (narrowBandCentre (9), 0) + " Hz")) << r.detail;
    }
    {
        Rig rig;
        rig.play (sine (250.0f, 0.4f), twoSeconds);
        const auto r = rig.analyse();
        EXPECT_EQ (r.lowEndClass, (int) LowEndClass::lowMidBuildup);
        EXPECT_FALSE (r.hasPeak);
        EXPECT_EQ (r.peakFrequency, 0.0f);
        EXPECT_EQ (r.peakQ, 1.4f);
    }
}

TEST (Analysis, ShortCapturesAndRestart)
{
    Rig rig;
    rig.play (sine (50.0f, 0.4f), 511, 511);
    rig.processor->runAnalysis();
    EXPECT_FALSE (rig.processor->getAnalysisResult().valid) << "511 samples give no result";
    EXPECT_EQ (rig.processor->getExplanationText(),
               juce::String ("Analysis incomplete. Play audio through the plugin and press Analyse."));
    EXPECT_EQ (rig.processor->getAnalysisProgress(), 0.0f) << "the capture restarted";

    rig.play (sine (50.0f, 0.4f), 512, 512);
    const auto r = rig.analyse();
    EXPECT_TRUE (r.valid) << "512 samples give one";
    EXPECT_EQ (r.confidence, 0) << "fewer samples than required";

    // The analysis after a restart only hears what came afterwards.
    rig.play (sine (250.0f, 0.4f), twoSeconds);
    EXPECT_EQ (rig.analyse().lowEndClass, (int) LowEndClass::lowMidBuildup);
}

TEST (Analysis, RecoversFromNonFiniteInput)
{
    Rig rig;
    rig.play ([] (int64_t) { return std::numeric_limits<float>::quiet_NaN(); }, 4800);
    rig.play ([] (int64_t) { return std::numeric_limits<float>::infinity(); }, 4800);
    rig.play ([] (int64_t n) { return (n % 2) ? 3.0e38f : -3.0e38f; }, 4800);
    rig.processor->runAnalysis(); // drop what was captured so far

    rig.play (sine (250.0f, 0.4f), twoSeconds);
    const auto r = rig.analyse();
    for (auto level : r.levelDb)
        EXPECT_TRUE (std::isfinite (level));
    EXPECT_GT (r.levelDb[0], -20.0f);
    EXPECT_EQ (r.lowEndClass, (int) LowEndClass::lowMidBuildup);
}

namespace
{
constexpr auto hugeSample = 3.0e38f;
constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

// Noise through a one-pole low-pass near 100 Hz plus a little of it unfiltered:
// loud, with most of its energy in the sub band.
Signal bassHeavyNoise()
{
    auto random = std::make_shared<juce::Random> (7);
    auto state = std::make_shared<float> (0.0f);
    return [=] (int64_t) {
        const auto white = random->nextFloat() * 2.0f - 1.0f;
        *state += 0.013f * (white - *state);
        return 4.0f * *state + 0.02f * white;
    };
}

bool readsNonFinite (const juce::String& text)
{
    return text.containsIgnoreCase ("inf") || text.containsIgnoreCase ("nan");
}

// Every number of a finished result is finite and none of its texts shows inf
// or NaN.
void expectFiniteResult (const AnalysisResult& r)
{
    ASSERT_TRUE (r.valid);
    for (size_t i = 0; i < r.levelDb.size(); ++i)
        EXPECT_TRUE (std::isfinite (r.levelDb[i])) << "level " << i << ": " << r.levelDb[i];

    for (const auto& [name, member] : Quorvix::Testing::resultNumbers)
        EXPECT_TRUE (std::isfinite (r.*member)) << name << ": " << r.*member;

    for (const auto* text : { &r.title, &r.detail, &r.confidenceText })
        EXPECT_FALSE (readsNonFinite (*text)) << *text;
}
} // namespace

// Samples near the largest float overflow the capture's filters, and the rings
// keep what came out (huge values, infinities, NaN) for eight seconds. An
// analysis of such a capture must still read finite levels: in the result, the
// explanation, and what Apply writes and says.
TEST (Analysis, OverflowedCaptureReadsFiniteLevels)
{
    struct Case
    {
        const char* what;
        Signal burst;
    };
    const Case cases[] = {
        { "alternating at the Nyquist frequency", [] (int64_t n) { return (n % 2) ? hugeSample : -hugeSample; } },
        { "50 Hz square wave", [] (int64_t n) { return (n / 480) % 2 ? hugeSample : -hugeSample; } },
        { "steps mixed with infinities and NaN",
          [] (int64_t n) {
              const float cycle[] = { hugeSample, hugeSample, -infinity, notANumber,
                                      -hugeSample, -hugeSample, infinity };
              return cycle[(n / 60) % 7];
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        rig.play (c.burst, 4800);
        // The capture is measured before the burst can leave the rings.
        ASSERT_GT (rig.blocksUntilDone (bassHeavyNoise(), 800), 0);
        ASSERT_LE (rig.position, eightSeconds);

        auto& p = *rig.processor;
        p.runAnalysis();
        const auto r = p.getAnalysisResult();
        expectFiniteResult (r);
        EXPECT_GT (r.levelDb[0], 700.0f) << "the burst is as loud as it gets";
        EXPECT_FALSE (readsNonFinite (p.getExplanationText())) << p.getExplanationText();

        p.applySuggestions();
        for (const auto* id : { &kParamMud, &kParamTightness, &kParamFocus, &kParamMix })
        {
            const auto value = p.parameters.getRawParameterValue (id->getParamID())->load();
            EXPECT_TRUE (std::isfinite (value)) << id->getParamID() << ": " << value;
        }
        for (const auto* cut : { &p.peakCutFrequency, &p.peakCutGainDb, &p.peakCutQ })
            EXPECT_TRUE (std::isfinite (cut->load()));
        EXPECT_FALSE (readsNonFinite (p.getApplyMessage())) << p.getApplyMessage();
    }
}

// Rings as an overflowed capture can leave them, laid out so that the sub band
// reads as loud as the broadband signal and the peak search runs over narrow
// bands holding infinities and NaN. Before levels were kept finite, both
// broadband and sub read +inf and their relative level was NaN.
TEST (Analysis, OverflowedRingsGiveAFiniteResultAndPeak)
{
    constexpr int length = 4800;
    constexpr int peakBand = 9;
    auto ringOf = [] (auto sampleAt) {
        std::vector<float> ring (length);
        for (int i = 0; i < length; ++i)
            ring[(size_t) i] = sampleAt (i);
        return ring;
    };

    CaptureRings rings;
    rings.broadband = ringOf ([] (int i) { return i % 2 ? hugeSample : -hugeSample; }); // float sum overflows
    rings.sub = ringOf ([] (int) { return infinity; });
    rings.lowMid = ringOf ([] (int) { return notANumber; });
    rings.reference = ringOf ([] (int i) { return i % 2 ? -infinity : notANumber; });
    for (int k = 0; k < numNarrowBands; ++k)
        rings.bands[(size_t) k] = k == peakBand ? ringOf ([] (int) { return -infinity; })
                                                : ringOf ([] (int i) { return i % 2 ? 1.5e38f : notANumber; });

    const auto r = analyseCapture (rings, length, length, TargetMode::mixBus);
    expectFiniteResult (r);

    // Infinities count as the largest float; a ring holding NaN reads as silence.
    const auto dB = [] (double rms) { return (float) (20.0 * std::log10 (rms)); };
    const auto largest = (double) std::numeric_limits<float>::max();
    EXPECT_NEAR (r.levelDb[0], dB (hugeSample), 1.0e-3f);
    EXPECT_NEAR (r.levelDb[1], dB (largest), 1.0e-3f);
    EXPECT_EQ (r.levelDb[2], -60.0f);
    EXPECT_EQ (r.levelDb[3], -60.0f);
    EXPECT_EQ (r.subRelative, 1.0f);
    EXPECT_EQ (r.lowMidRelative, 0.0f);
    EXPECT_EQ (r.lowEndClass, (int) LowEndClass::strongSub);
    ASSERT_TRUE (r.hasPeak);
    EXPECT_EQ (r.peakFrequency, narrowBandCentre (peakBand));
}

TEST (Analysis, TargetModeChangesClassAndWording)
{
    // A sub level between the mix-bus (0.6) and bass (0.75) thresholds.
    Rig rig;
    const Signal material = [s = sine (60.0f, 0.3f), m = sine (700.0f, 0.5f)] (int64_t n) { return s (n) + m (n); };
    rig.play (material, twoSeconds);
    const auto mix = rig.analyse();
    ASSERT_GT (mix.subRelative, 0.6f);
    ASSERT_LT (mix.subRelative, 0.75f);
    EXPECT_EQ (mix.lowEndClass, (int) LowEndClass::strongSub);

    rig.processor->setTargetMode (TargetMode::bass);
    rig.play (material, twoSeconds);
    EXPECT_EQ (rig.analyse().lowEndClass, (int) LowEndClass::balanced);
    EXPECT_TRUE (rig.processor->getExplanationText().contains ("the bass"));
}

// From the lowest rate a host may prepare at to the highest: no filter may be
// designed above the Nyquist frequency (the framework asserts, and the tests'
// logger turns that into a failure) and every captured value stays finite.
TEST (Capture, EveryRateGivesFiniteRings)
{
    const double rates[] = { 1000.0, 1234.5678, 8000.0, 44100.0, 48000.0, 192000.0, 384000.0 };
    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        LowEndAnalyser analyser;
        analyser.prepare (rate, 2.0);

        juce::AudioBuffer<float> block (2, 512);
        juce::Random random (3);
        const auto seconds = 1.5;
        for (int64_t n = 0; n < (int64_t) (seconds * rate); n += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                // Noise for the first half, then a 60 Hz sine.
                const auto t = (double) (n + i) / rate;
                const auto x = t < 0.5 * seconds ? 0.5f * (random.nextFloat() * 2.0f - 1.0f)
                                                 : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * t);
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            analyser.pushBlock (block);
        }
        ASSERT_GT (analyser.capturedSamples.load(), 0);

        const auto& r = analyser.rings;
        for (const auto* ring : { &r.broadband, &r.sub, &r.lowMid, &r.reference })
            EXPECT_TRUE (std::all_of (ring->begin(), ring->end(), [] (float x) { return std::isfinite (x); }));
        for (size_t k = 0; k < r.bands.size(); ++k)
            EXPECT_TRUE (std::all_of (r.bands[k].begin(), r.bands[k].end(), [] (float x) { return std::isfinite (x); }))
                << "narrow band " << k;
    }
}
