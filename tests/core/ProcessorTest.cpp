/*
 * Tests QuorvixProcessor from the outside, as a host would use it: its five float parameters with
 * their ranges, defaults and texts, the snapping of host values to steps of 0.1, the stereo-only
 * bus layout, its fixed answers, and its audio across prepare, release and the sub-peak cut
 * fields. Each test builds its own processor, so nothing carries over between tests. Parameters
 * are reached by ID through the processor's parameter tree, and the audio checks use the Signals
 * helpers for noise, sines, RMS and dB.
 */
#include "core/QuorvixProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace Quorvix::Testing;

namespace
{
// The ID must exist in the tree, because the pointer it returns is dereferenced straight away.
juce::RangedAudioParameter& parameter (QuorvixProcessor& p, const juce::ParameterID& id)
{
    return *p.parameters.getParameter (id.getParamID());
}
} // namespace

TEST (Processor, ExposesFiveParametersInOrderWithRangesDefaultsAndTexts)
{
    QuorvixProcessor p;
    struct Row { const char* id; const char* name; float start, end, defaultValue; const char* label; const char* lowText; const char* highText; };
    // The rows are in host order: row i is checked against getParameters()[i], so reordering the
    // parameters in the processor fails this test.
    const Row rows[] = {
        { "mud", "Mud", 0, 100, 0, "%", "0.0 %", "100.0 %" },
        { "tightness", "Tightness", 0, 100, 0, "%", "0.0 %", "100.0 %" },
        { "focus", "Focus", 0, 100, 50, "%", "0.0 %", "100.0 %" },
        { "mix", "Mix", 0, 100, 100, "%", "0.0 %", "100.0 %" },
        { "outputGain", "Output Gain", -24, 12, 0, "dB", "-24.0 dB", "12.0 dB" },
    };

    const auto& list = p.getParameters();
    ASSERT_EQ (list.size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        // A parameter that is not an AudioParameterFloat gives nullptr here, and the ASSERT ends
        // the test before it is dereferenced.
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (list[i]);
        ASSERT_NE (param, nullptr);
        // getDefaultValue and getText are called through the base class, which works in normalised
        // 0..1 values rather than in real units.
        juce::AudioProcessorParameter& base = *param;
        EXPECT_EQ (param->getParameterID(), row.id);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getName (100), row.name);
        EXPECT_EQ (param->getLabel(), row.label);
        EXPECT_EQ (param->range.start, row.start);
        EXPECT_EQ (param->range.end, row.end);
        EXPECT_FLOAT_EQ (param->range.interval, 0.1f);
        EXPECT_EQ (param->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (param->get(), row.defaultValue);
        // The default comes back normalised; for example, output gain's 0 dB sits at (0 + 24) / 36
        // ≈ 0.667 and converts back to 0.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (base.getDefaultValue()), row.defaultValue);
        EXPECT_TRUE (param->isAutomatable());
        // The maximum-length argument of 2 does not shorten the text, as the full one-decimal
        // strings show.
        EXPECT_EQ (base.getText (0.0f, 2), row.lowText);
        EXPECT_EQ (base.getText (1.0f, 2), row.highText);
    }

    // These formatters give one decimal whatever length they are asked for; -0.05 dB is expected
    // as "-0.1 dB".
    EXPECT_EQ (percentText (12.3f, 0), "12.3 %");
    EXPECT_EQ (percentText (50.0f, 3), "50.0 %");
    EXPECT_EQ (decibelText (-0.05f, 100), "-0.1 dB");
    EXPECT_EQ (decibelText (0.0f, 1), "0.0 dB");
}

TEST (Processor, HostValuesSnapToTenthSteps)
{
    QuorvixProcessor p;
    auto& mud = parameter (p, kParamMud);
    // 0.12345 of the 0..100 range is 12.345 %, which the 0.1 interval stores as 12.3.
    mud.setValueNotifyingHost (0.12345f); // 12.345 %
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("mud")->load(), 12.3f);
    auto& gain = parameter (p, kParamOutputGain);
    // -3.06 dB goes to 0..1 and back and lands on the nearest tenth, -3.1.
    gain.setValueNotifyingHost (gain.convertTo0to1 (-3.06f));
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("outputGain")->load(), -3.1f);
}

TEST (Processor, AcceptsOnlyStereoInAndStereoOut)
{
    QuorvixProcessor p;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto none = juce::AudioChannelSet::disabled();
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    // Only stereo in with stereo out is accepted; a mono, disabled or quadraphonic bus on either
    // side is refused.
    for (const auto& c : { Case { stereo, stereo, true }, Case { mono, stereo, false }, Case { stereo, mono, false },
                           Case { mono, mono, false }, Case { none, stereo, false }, Case { stereo, none, false },
                           Case { juce::AudioChannelSet::quadraphonic(), stereo, false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout with no buses at all is refused as well.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (p.isBusesLayoutSupported (noBuses));

    // The default configuration is one stereo bus each way, hence two channels in and two out.
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Processor, GivesTheFixedAnswers)
{
    QuorvixProcessor p;
    EXPECT_EQ (p.getName(), "Quorvix Veldspar");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Only program 0 exists: switching programs and renaming it change nothing, and an index out
    // of range also gives an empty name.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (5), "");
    // These starting values carry no state: frequency 0 and 0 dB, with Q 1.4.
    EXPECT_EQ (p.getTargetMode(), Quorvix::TargetMode::mixBus);
    EXPECT_EQ (p.peakCutFrequency.load(), 0.0f);
    EXPECT_EQ (p.peakCutGainDb.load(), 0.0f);
    EXPECT_FLOAT_EQ (p.peakCutQ.load(), 1.4f);
}

TEST (Processor, DefaultSettingsPassAudioThroughAndLeaveMidiAlone)
{
    QuorvixProcessor p;
    p.prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    juce::Random random (11);
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> input (2, 512), buffer;
        // Noise at amplitude 0.5, with a fixed seed so that every run sees the same input.
        fillNoise (input, random, 0.5f);
        buffer.makeCopyOf (input);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            ASSERT_LT (maxAbsDifference (buffer, input, c), 1.0e-5f) << "block " << block;
    }
    // processBlock leaves the note-on at sample 3 in the MIDI buffer.
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
}

TEST (Processor, ProcessesBeforePrepareAndAfterRelease)
{
    // Before any prepare the chain runs at its 44.1 kHz defaults: smoothers jump to
    // the parameter values, so a dry mix at -6 dB applies at once.
    QuorvixProcessor p;
    parameter (p, kParamOutputGain).setValueNotifyingHost (parameter (p, kParamOutputGain).convertTo0to1 (-6.0f));
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.5f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // The last sample and the first sample are both at the full -6 dB, so no ramp took place
    // before the first prepare.
    EXPECT_NEAR (buffer.getSample (0, 255), 0.5f * juce::Decibels::decibelsToGain (-6.0f), 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 0), -0.5f * juce::Decibels::decibelsToGain (-6.0f), 1.0e-4f);

    // Release clears filter states but not settings; a new prepare glides again from the start values.
    p.prepareToPlay (44100.0, 256);
    p.releaseResources();
    // At 96 kHz the 0.05 s gain glide lasts 4800 samples.
    p.prepareToPlay (96000.0, 128);
    juce::AudioBuffer<float> ones (2, 128);
    for (int c = 0; c < 2; ++c)
        std::fill (ones.getWritePointer (c), ones.getWritePointer (c) + 128, 1.0f);
    p.processBlock (ones, midi);
    // The first sample has moved 1/4800 of the way from 0 dB towards -6 dB, so the glide restarted
    // from 0 dB and not from the -6 dB reached before the release.
    EXPECT_NEAR (ones.getSample (0, 0), juce::Decibels::decibelsToGain (-6.0f / 4800.0f), 1.0e-5f);
}

TEST (Processor, SubPeakCutReachesTheAudioFromTheNextBlock)
{
    constexpr double sr = 48000.0;
    QuorvixProcessor p;
    // 800 samples at 48 kHz are exactly one period of 60 Hz (48000 / 60).
    p.prepareToPlay (sr, 800);
    juce::MidiBuffer midi;
    const auto levelOfSine = [&]
    {
        // Blocks of one 60 Hz period each; the level of the last one once settled.
        double level = 0.0;
        for (int block = 0; block < 30; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 800);
            fillSine (buffer, 60.0, sr, 0.5f);
            p.processBlock (buffer, midi);
            level = rms (buffer.getReadPointer (0), 800);
        }
        // A sine of peak 0.5 has an RMS of 0.5 / √2 ≈ 0.354, so this gives the level in dB against
        // the unfiltered sine.
        return gainDb (level / (0.5 / std::sqrt (2.0)));
    };

    EXPECT_NEAR (levelOfSine(), 0.0, 0.05);
    // The test writes these fields directly, and the next processBlock reads them.
    p.peakCutFrequency = 60.0f;
    p.peakCutGainDb = -6.0f;
    p.peakCutQ = 2.0f;
    EXPECT_NEAR (levelOfSine(), -6.0, 0.1);

    // The target mode does not touch the audio.
    p.setTargetMode (Quorvix::TargetMode::kick);
    EXPECT_NEAR (levelOfSine(), -6.0, 0.1);
}
