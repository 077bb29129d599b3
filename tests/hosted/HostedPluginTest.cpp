// The plug-in as a DAW sees it, through JUCE's VST3 host.
#include "support/HostedPlugin.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace Quorvix::Testing;

TEST (HostedPlugin, ReportsItsIdentityAndFiveParametersWithTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Quorvix Veldspar");
    EXPECT_EQ (description.manufacturerName, "Quorvix");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.category, "Fx|EQ");
    EXPECT_FALSE (description.isInstrument);

    struct Row { const char* name; const char* label; float defaultValue; const char* lowText; const char* highText; };
    // Defaults are normalised. Output Gain spans -24..12 dB, 36 dB in all, so a default of 24/36
    // is 0 dB.
    const Row rows[] = {
        { "Mud", "%", 0.0f, "0.0 %", "100.0 %" },
        { "Tightness", "%", 0.0f, "0.0 %", "100.0 %" },
        { "Focus", "%", 0.5f, "0.0 %", "100.0 %" },
        { "Mix", "%", 1.0f, "0.0 %", "100.0 %" },
        { "Output Gain", "dB", 24.0f / 36.0f, "-24.0 dB", "12.0 dB" },
    };

    // Only the first five parameters are checked, so any further hosted parameters do not fail the
    // test.
    ASSERT_GE (plugin->getParameters().size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        auto& param = hostedParameter (*plugin, i);
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (param.getName (100), rows[i].name);
        EXPECT_EQ (param.getLabel(), rows[i].label);
        EXPECT_NEAR (param.getDefaultValue(), rows[i].defaultValue, 1.0e-6f);
        EXPECT_NEAR (param.getValue(), rows[i].defaultValue, 1.0e-6f);
        EXPECT_EQ (param.getText (0.0f, 100), rows[i].lowText);
        EXPECT_EQ (param.getText (1.0f, 100), rows[i].highText);
        EXPECT_TRUE (param.isAutomatable());
    }

    // A value between two 0.1 steps comes back snapped.
    auto& mud = hostedParameter (*plugin, 0);
    // 0.12345 is 12.345 %, nearer 12.3 than 12.4. 0.12351 is 12.351 %, nearer 12.4 than 12.3.
    mud.setValueNotifyingHost (0.12345f);
    EXPECT_EQ (mud.getCurrentValueAsText(), "12.3 %");
    EXPECT_EQ (mud.getText (0.12345f, 100), "12.3 %");
    EXPECT_EQ (mud.getText (0.12351f, 100), "12.4 %");
}

TEST (HostedPlugin, AcceptsStereoOnly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    for (const auto& c : { Case { stereo, stereo, true }, Case { mono, stereo, false }, Case { stereo, mono, false },
                           Case { mono, mono, false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (HostedPlugin, DefaultSettingsPassAudioThroughUnchanged)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    juce::Random random (21);
    juce::MidiBuffer midi;
    for (int block = 0; block < 50; ++block)
    {
        juce::AudioBuffer<float> input (2, 512), buffer;
        fillNoise (input, random, 0.5f);
        buffer.makeCopyOf (input);
        plugin->processBlock (buffer, midi);
        // Ten blocks of 512 at 48 kHz are 5120 samples, about 107 ms, which is past the 100 ms
        // glide.
        if (block >= 10) // smoothers settled
            for (int c = 0; c < 2; ++c)
                ASSERT_LT (maxAbsDifference (buffer, input, c), 1.0e-5f) << "block " << block;
    }
    plugin->releaseResources();
}

TEST (HostedPlugin, CutsMudWhenAsked)
{
    constexpr double sr = 48000.0;
    auto plugin = loadPlugin (sr, 960);
    ASSERT_NE (plugin, nullptr);
    hostedParameter (*plugin, 0).setValueNotifyingHost (1.0f); // mud 100 %
    plugin->prepareToPlay (sr, 960);
    juce::MidiBuffer midi;
    double level = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 960); // five periods of 250 Hz
        fillSine (buffer, 250.0, sr, 0.5f);
        plugin->processBlock (buffer, midi);
        // Each block holds whole periods, so its RMS is exact. Only the last block's level is
        // kept, after 0.8 s of audio.
        level = rms (buffer.getReadPointer (1), 960);
    }
    // A sine of amplitude 0.5 has RMS 0.5/√2, so this ratio is the gain at 250 Hz: the full -15 dB
    // mud cut.
    EXPECT_NEAR (gainDb (level / (0.5 / std::sqrt (2.0))), -15.0, 0.1);
    plugin->releaseResources();
}

TEST (HostedPlugin, StateSavedByOneInstanceRestoresIntoAnother)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    const float values[] = { 0.419f, 0.123f, 0.777f, 0.64f, 0.25f };
    for (int i = 0; i < 5; ++i)
        hostedParameter (*source, i).setValueNotifyingHost (values[i]);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (hostedParameter (*restored, i).getCurrentValueAsText(), hostedParameter (*source, i).getCurrentValueAsText())
            << hostedParameter (*source, i).getName (100);
}
