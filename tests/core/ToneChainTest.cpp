/*
 * Drives ToneChain directly and checks it two ways: by comparing processed samples with their
 * input, and by comparing the biquads that getChannelFilters exposes with coefficients built
 * separately by JUCE's makers or by the free coefficient functions. Every test prepares a fresh
 * chain through preparedChain before its first process call. Tests that read steady-state
 * coefficients run settle first, so each smoother has reached its target. Settings carries the
 * eight process arguments, and each test names only the fields it changes.
 */
#include "core/ToneChain.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace Quorvix::Testing;

namespace
{
// The defaults are the neutral point that the first test expects to leave audio unchanged. A cut
// frequency of 0 keeps the sub-peak cut inactive, as the shelf test's first case checks.
struct Settings
{
    float mud = 0.0f, tightness = 0.0f, focus = 50.0f, mix = 100.0f, gainDb = 0.0f;
    float cutFrequency = 0.0f, cutGainDb = 0.0f, cutQ = 1.4f;
};

// Keeps the argument order of ToneChain::process in one place, so tests can build Settings with
// designated initialisers.
void process (ToneChain& chain, juce::AudioBuffer<float>& buffer, const Settings& s)
{
    chain.process (buffer, s.mud, s.tightness, s.focus, s.mix, s.gainDb, s.cutFrequency, s.cutGainDb, s.cutQ);
}

// Runs silence until every smoother has reached its target.
void settle (ToneChain& chain, const Settings& s, double sampleRate)
{
    // At 44.1 kHz the loop bound is 8820, so 18 blocks of 512 run (9216 samples). That is longer
    // than the 100 ms (4410-sample) glide that the ramp test measures.
    juce::AudioBuffer<float> silence (2, 512);
    for (int done = 0; done < (int) (0.2 * sampleRate); done += 512)
    {
        // process writes its result back into the buffer, so clearing before each call feeds true
        // silence every time.
        silence.clear();
        process (chain, silence, s);
    }
}

ToneChain preparedChain (double sampleRate, int channels = 2)
{
    ToneChain chain;
    // ProcessSpec takes the sample rate, then the maximum block size, then the channel count. The
    // channel count is passed through as given, so the channel test can ask for 1 or 4.
    chain.prepare ({ sampleRate, 512, (juce::uint32) channels });
    return chain;
}

double magnitudeDb (const juce::dsp::IIR::Filter<float>& filter, double frequency, double sampleRate)
{
    return gainDb (filter.coefficients->getMagnitudeForFrequency (frequency, sampleRate));
}

template <size_t N>
void expectCoefficients (const juce::dsp::IIR::Filter<float>& filter, const std::array<float, N>& expected)
{
    // Building Coefficients from the raw array normalises it the same way the filter's own
    // coefficients are stored, so the two lists compare entry by entry. The size check catches a
    // filter of a different order.
    const juce::dsp::IIR::Coefficients<float> reference (expected);
    const auto& actual = filter.coefficients->coefficients;
    ASSERT_EQ (actual.size(), reference.coefficients.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], reference.coefficients[i], 1.0e-6f) << "coefficient " << i;
}
} // namespace

TEST (ToneChain, DefaultSettingsPassAudioThroughUnchanged)
{
    constexpr double sr = 48000.0;
    auto chain = preparedChain (sr);
    juce::AudioBuffer<float> buffer (2, 4096), input (2, 4096);
    juce::Random random (7);
    fillNoise (input, random, 0.5f);
    buffer.makeCopyOf (input);
    process (chain, buffer, {});
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (maxAbsDifference (buffer, input, c), 1.0e-5f);
}

TEST (ToneChain, MudCutsAt250HzWithQFromFocus)
{
    constexpr double sr = 44100.0;
    struct Case { float mud, focus, expectedCutDb, expectedQ; };
    // The cases fix two linear maps with the peak always at 250 Hz. Depth is -15 dB × mud/100, so
    // mud 40 gives -6 dB. Q is 0.5 + 0.035 × focus, so focus 50 gives 2.25. Mud 0 must still give
    // a unity-gain peak with that Q.
    for (const auto& c : { Case { 100.0f, 50.0f, -15.0f, 2.25f }, Case { 100.0f, 0.0f, -15.0f, 0.5f },
                           Case { 100.0f, 100.0f, -15.0f, 4.0f }, Case { 40.0f, 50.0f, -6.0f, 2.25f },
                           Case { 0.0f, 50.0f, 0.0f, 2.25f } })
    {
        SCOPED_TRACE (testing::Message() << "mud " << c.mud << " focus " << c.focus);
        auto chain = preparedChain (sr);
        settle (chain, { .mud = c.mud, .focus = c.focus }, sr);
        const auto& filter = chain.getChannelFilters (0).mudFilter;
        // A peak's depth at its centre equals its gain whatever its Q, so this checks depth alone;
        // the coefficient comparison then pins the Q.
        EXPECT_NEAR (magnitudeDb (filter, 250.0, sr), c.expectedCutDb, 0.01);
        expectCoefficients (filter, juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
                                        sr, 250.0f, c.expectedQ, juce::Decibels::decibelsToGain (c.expectedCutDb)));
    }
}

TEST (ToneChain, ShelfCornerFollowsTheSubPeakFrequencyAndTheCutEngagesOnlyWhenActive)
{
    constexpr double sr = 48000.0;
    struct Case { float frequency, gainDb, expectedCorner; bool cutActive; };
    // The cases give two rules. First, the shelf corner is the cut frequency clamped to 40..120 Hz
    // (30 gives 40, 150 gives 120), falling back to 80 Hz at or below 10 Hz (10 gives 80, 10.5
    // gives 40). Second, the cut engages only above 10 Hz with a gain beyond about 0.005 dB, yet
    // the corner still follows 60 Hz when the gain is 0.
    for (const auto& c : { Case { 0.0f, 0.0f, 80.0f, false },   Case { 60.0f, -6.0f, 60.0f, true },
                           Case { 30.0f, -6.0f, 40.0f, true },  Case { 150.0f, -6.0f, 120.0f, true },
                           Case { 60.0f, 0.0f, 60.0f, false },  Case { 60.0f, -0.005f, 60.0f, false },
                           Case { 10.0f, -6.0f, 80.0f, false }, Case { 10.5f, -6.0f, 40.0f, true } })
    {
        SCOPED_TRACE (testing::Message() << "cut " << c.cutActive << " at " << c.frequency << " Hz, " << c.gainDb << " dB");
        auto chain = preparedChain (sr);
        settle (chain, { .tightness = 100.0f, .cutFrequency = c.frequency, .cutGainDb = c.gainDb, .cutQ = 2.0f }, sr);
        const auto& filters = chain.getChannelFilters (1);

        expectCoefficients (filters.tightnessShelf, juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf (
                                                        sr, c.expectedCorner, 0.707f, juce::Decibels::decibelsToGain (-15.0f)));
        // 5 Hz is far below any allowed corner, so this reads the shelf's floor: -15 dB at
        // tightness 100.
        EXPECT_NEAR (magnitudeDb (filters.tightnessShelf, 5.0, sr), -15.0, 0.1);

        const auto cutDb = magnitudeDb (filters.peakCutFilter, c.frequency, sr);
        // An inactive cut must be flat. It is probed at a fixed 45 Hz rather than at c.frequency,
        // which is 0 Hz in the first case.
        if (c.cutActive)
            EXPECT_NEAR (cutDb, c.gainDb, 0.05); // single-precision biquads are coarse near 10 Hz
        else
            EXPECT_NEAR (magnitudeDb (filters.peakCutFilter, 45.0, sr), 0.0, 1.0e-4);
    }
}

TEST (ToneChain, MixAndOutputGainScaleDryAndWetAsExpected)
{
    constexpr double sr = 48000.0;
    juce::AudioBuffer<float> input (2, 2048);
    fillSine (input, 250.0, sr, 0.25f);

    struct Case { float mix, gainDb; double expectedLevelDb; };
    // With mix 0 the level is the dry signal shifted by the gain. With mix 100 it is the -15 dB
    // cut plus the gain, so +12 dB lifts it to -3 dB.
    for (const auto& c : { Case { 0.0f, 0.0f, 0.0 }, Case { 0.0f, -24.0f, -24.0 }, Case { 0.0f, 12.0f, 12.0 },
                           Case { 100.0f, 0.0f, -15.0 }, Case { 100.0f, 12.0f, -3.0 } })
    {
        SCOPED_TRACE (testing::Message() << "mix " << c.mix << " gain " << c.gainDb);
        auto chain = preparedChain (sr);
        const Settings s { .mud = 100.0f, .mix = c.mix, .gainDb = c.gainDb };
        settle (chain, s, sr);
        for (int pass = 0; pass < 4; ++pass) // let the 250 Hz peak filter ring in
        {
            // Each pass starts from a fresh copy because process works in place, while the chain
            // keeps its filter state across passes. Only pass 3 is measured, over samples
            // 1024..2047.
            juce::AudioBuffer<float> buffer;
            buffer.makeCopyOf (input);
            process (chain, buffer, s);
            if (pass == 3)
            {
                EXPECT_NEAR (gainDb (rms (buffer.getReadPointer (0, 1024), 1024) / rms (input.getReadPointer (0, 1024), 1024)),
                             c.expectedLevelDb, 0.05);
            }
        }
    }

    // With mix 0 the output is exactly the dry input times the gain factor.
    auto chain = preparedChain (sr);
    // Mud and tightness are at full, so a wet path exists. Mix 0 must still give exactly the dry
    // input scaled by -24 dB, showing that none of the wet signal is blended in.
    const Settings dryOnly { .mud = 100.0f, .tightness = 100.0f, .mix = 0.0f, .gainDb = -24.0f };
    settle (chain, dryOnly, sr);
    juce::AudioBuffer<float> buffer;
    buffer.makeCopyOf (input);
    process (chain, buffer, dryOnly);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), input.getSample (0, i) * juce::Decibels::decibelsToGain (-24.0f));
}

TEST (ToneChain, RampsLastFiftyAndOneHundredMilliseconds)
{
    // Output gain 0 -> -24 dB on a constant input: the gain reaches its target on
    // the ramp's last sample, in equal steps of dB.
    for (const auto& [sr, rampSamples] : { std::pair { 44100.0, 2205 }, std::pair { 48000.0, 2400 } })
    {
        auto chain = preparedChain (sr);
        juce::AudioBuffer<float> buffer (1, 3000);
        // A constant 1.0 input through a neutral wet path makes each output sample equal the gain
        // factor, so gainDb of a sample is the gain at that sample.
        std::fill (buffer.getWritePointer (0), buffer.getWritePointer (0) + 3000, 1.0f);
        chain.process (buffer, 0.0f, 0.0f, 50.0f, 100.0f, -24.0f, 0.0f, 0.0f, 1.4f);
        const auto levelAt = [&] (int i) { return (float) gainDb (buffer.getSample (0, i)); };
        // Steps are 24/rampSamples dB, so sample 0 already carries one step (about -0.0109 dB at
        // 44.1 kHz). Sample rampSamples/2 - 1 carries half the ramp, -12 dB.
        EXPECT_NEAR (levelAt (0), -24.0f / rampSamples, 1.0e-3f);
        EXPECT_NEAR (levelAt (rampSamples / 2 - 1), -12.0f, 1.0e-2f);
        EXPECT_GT (levelAt (rampSamples - 2), -24.0f + 1.0e-3f);
        EXPECT_NEAR (levelAt (rampSamples - 1), -24.0f, 1.0e-4f);
        EXPECT_NEAR (levelAt (2999), -24.0f, 1.0e-4f);
    }

    // The sub-peak frequency glides over 100 ms (4410 samples at 44.1 kHz): a cut at
    // 60 Hz engages at the first coefficient update after it passes 10 Hz, which is
    // sample 736 (it would be sample 384 with a 50 ms ramp).
    for (const auto& [length, engaged] : { std::pair { 736, false }, std::pair { 737, true } })
    {
        constexpr double sr = 44100.0;
        auto chain = preparedChain (sr);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        // Updates fall on samples 0, 32, 64 and so on. A 736-sample block's last update is at 704,
        // while a 737-sample block adds one at 736, so the two lengths bracket that single update.
        chain.process (buffer, 0.0f, 0.0f, 50.0f, 100.0f, 0.0f, 60.0f, -6.0f, 2.0f);
        const auto cutDb = magnitudeDb (chain.getChannelFilters (0).peakCutFilter, 45.0, sr);
        EXPECT_EQ (cutDb < -0.01, engaged) << length << " samples";
    }
}

TEST (ToneChain, CoefficientsUpdateEvery32SamplesFromEachBlockStart)
{
    // Mud glides 0 -> 100 % over 2205 samples; the smoothed value at sample t is
    // 100 * (t + 1) / 2205, and the filter holds the value of the last update.
    constexpr double sr = 44100.0;
    auto chain = preparedChain (sr);
    const auto mudAt = [] (int t) { return 100.0f * (float) (t + 1) / 2205.0f; };

    struct Step { int blockLength, lastUpdateSample; };
    int blockStart = 0;
    // Updates restart at each block start. The block 0..99 updates at 0, 32, 64 and 96; 100..109
    // only at 100; 110..149 at 110 and 142; 150..180 only at 150.
    for (const auto& step : { Step { 100, 96 }, Step { 10, 100 }, Step { 40, 142 }, Step { 31, 150 } })
    {
        juce::AudioBuffer<float> buffer (2, step.blockLength);
        buffer.clear();
        chain.process (buffer, 100.0f, 0.0f, 50.0f, 100.0f, 0.0f, 0.0f, 0.0f, 1.4f);
        SCOPED_TRACE (testing::Message() << "block starting at " << blockStart);
        expectCoefficients (chain.getChannelFilters (0).mudFilter, mudPeakArray (mudAt (step.lastUpdateSample), 50.0f, sr));
        blockStart += step.blockLength;
    }
}

TEST (ToneChain, ProcessesAtMostTwoChannelsAndNoneBeyondTheBuffer)
{
    constexpr double sr = 48000.0;
    // A 250 Hz sine through a full mud cut at 50 % mix and -6 dB moves processed samples well
    // beyond 0.01. Any channel left within 0.01 of its input therefore counts as untouched.
    const Settings cut { .mud = 100.0f, .mix = 50.0f, .gainDb = -6.0f };

    for (const auto& [preparedChannels, bufferChannels] : { std::pair { 1, 2 }, std::pair { 2, 1 }, std::pair { 4, 4 } })
    {
        SCOPED_TRACE (testing::Message() << preparedChannels << " prepared, " << bufferChannels << " in the buffer");
        auto chain = preparedChain (sr, preparedChannels);
        EXPECT_EQ (chain.getNumChannels(), juce::jmin (preparedChannels, 2));
        juce::AudioBuffer<float> input (bufferChannels, 1024), buffer;
        fillSine (input, 250.0, sr, 0.5f);
        buffer.makeCopyOf (input);
        process (chain, buffer, cut);

        // Only channels present in both the chain and the buffer are processed. (1, 2) and (2, 1)
        // touch channel 0 alone, while (4, 4) touches channels 0 and 1 and leaves 2 and 3 as they
        // were.
        const auto processed = juce::jmin (chain.getNumChannels(), bufferChannels);
        for (int c = 0; c < bufferChannels; ++c)
            EXPECT_EQ (maxAbsDifference (buffer, input, c) > 0.01f, c < processed) << "channel " << c;
    }
}

TEST (ToneChain, LongBlocksMatchTheSameAudioInHostSizedBlocks)
{
    // A 10000-sample block is processed in chunks of 4096 with coefficient
    // updates still on the whole block's 32-sample grid: it must give exactly
    // what blocks of 4096, 4096 and 1808 give, each sample blended with its own
    // dry input.
    constexpr double sr = 48000.0;
    const Settings s { .mud = 80.0f, .tightness = 60.0f, .focus = 30.0f, .mix = 50.0f, .gainDb = 3.0f,
                       .cutFrequency = 55.0f, .cutGainDb = -6.0f, .cutQ = 2.0f };
    juce::AudioBuffer<float> input (2, 10000);
    juce::Random random (3);
    fillNoise (input, random, 0.5f);

    auto whole = preparedChain (sr);
    juce::AudioBuffer<float> wholeOut;
    wholeOut.makeCopyOf (input);
    process (whole, wholeOut, s);

    auto pieces = preparedChain (sr);
    juce::AudioBuffer<float> piecesOut;
    piecesOut.makeCopyOf (input);
    int start = 0;
    for (const auto length : { 4096, 4096, 1808 })
    {
        // This AudioBuffer refers to piecesOut's own memory from sample start, so processing
        // writes straight into piecesOut. The starts 0, 4096 and 8192 are multiples of 32, so each
        // piece's update grid lines up with the whole block's.
        juce::AudioBuffer<float> view (piecesOut.getArrayOfWritePointers(), 2, start, length);
        process (pieces, view, s);
        start += length;
    }

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (maxAbsDifference (wholeOut, piecesOut, c), 0.0f);
}

TEST (ToneChain, EmptyBlocksOnlyUpdateTargetsAndChannelLessBlocksStillAdvance)
{
    constexpr double sr = 44100.0;
    auto chain = preparedChain (sr);
    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block sets new targets but advances nothing, so the mud filter still holds the
    // coefficients for 0 %.
    chain.process (empty, 100.0f, 0.0f, 50.0f, 100.0f, 0.0f, 0.0f, 0.0f, 1.4f);
    expectCoefficients (chain.getChannelFilters (0).mudFilter, mudPeakArray (0.0f, 50.0f, sr));

    // No channel: the smoothers still advance by the block's length.
    juce::AudioBuffer<float> noChannels (0, 64);
    chain.process (noChannels, 100.0f, 0.0f, 50.0f, 100.0f, 0.0f, 0.0f, 0.0f, 1.4f);
    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    chain.process (one, 100.0f, 0.0f, 50.0f, 100.0f, 0.0f, 0.0f, 0.0f, 1.4f);
    // The 64-sample channel-less block moves the glide to sample 64, where the 1-sample block
    // updates: 100 × 65 / 2205 ≈ 2.95 %.
    expectCoefficients (chain.getChannelFilters (0).mudFilter, mudPeakArray (100.0f * 65.0f / 2205.0f, 50.0f, sr));
}

TEST (ToneChain, FreeCoefficientMakersMatchTheAudioPath)
{
    constexpr double sr = 96000.0;
    // EXPECT_EQ on the vectors demands bit-identical coefficients, so the free makers must follow
    // the audio path's arithmetic exactly.
    const auto same = [] (const juce::dsp::IIR::Coefficients<float>::Ptr& made, const std::array<float, 6>& array)
    {
        const juce::dsp::IIR::Coefficients<float> reference (array);
        EXPECT_EQ (made->coefficients, reference.coefficients);
    };
    same (makeMudPeak (73.0f, 12.0f, sr), mudPeakArray (73.0f, 12.0f, sr));
    // The third argument follows the shelf test's rules: 0 falls back to an 80 Hz corner and 200
    // is held at 120 Hz.
    same (makeTightnessShelf (42.0f, sr, 0.0f), tightnessShelfArray (42.0f, sr, 80.0f));
    same (makeTightnessShelf (42.0f, sr, 200.0f), tightnessShelfArray (42.0f, sr, 120.0f));
    // A -0.005 dB request must yield a unity-gain peak, just as that gain leaves the cut inactive
    // in the shelf test.
    same (makePeakFromDecibels (50.0f, -0.005f, 2.0f, sr), juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sr, 50.0f, 2.0f, 1.0f));
    EXPECT_NEAR (gainDb (makePeakFromDecibels (50.0f, -9.0f, 2.0f, sr)->getMagnitudeForFrequency (50.0, sr)), -9.0, 2.0e-3);
}

TEST (ToneChain, AnySampleRateFromOneKilohertzUpGivesFiniteOutputWithoutAssertions)
{
    // The filters' frequencies are held below half the sample rate: at 1 kHz a
    // sub-peak cut asked for at 700 Hz must not reach the coefficient formulas
    // (they assert on it and turn unstable above half the rate).
    for (const auto sr : { 1000.0, 1234.5678, 8000.0, 44100.0, 48000.0, 192000.0, 384000.0 })
    {
        // 700 Hz is above half of 1000 and of 1234.5678 Hz, so those rates exercise the frequency
        // limit. 120 Hz stays in range at every rate.
        for (const auto cutFrequency : { 120.0f, 700.0f })
        {
            SCOPED_TRACE (testing::Message() << sr << " Hz, cut at " << cutFrequency << " Hz");
            auto chain = preparedChain (sr);
            const Settings strong { .mud = 100.0f, .tightness = 100.0f, .focus = 100.0f, .mix = 100.0f, .gainDb = 12.0f,
                                    .cutFrequency = cutFrequency, .cutGainDb = -12.0f, .cutQ = 4.0f };
            juce::AudioBuffer<float> buffer (2, 512);
            juce::Random random (9);
            bool finite = true;
            // 0.3 s plus one block covers the 100 ms glide. At 1 kHz the bound is 812, which gives
            // two blocks.
            for (int done = 0; done < (int) (0.3 * sr) + 512; done += 512)
            {
                fillNoise (buffer, random, 1.0f);
                process (chain, buffer, strong);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        finite = finite && std::isfinite (buffer.getSample (c, i));
            }
            EXPECT_TRUE (finite);
        }
    }
}
