// Hosts call in from several threads at once: automation from a second thread and
// from the audio thread, state saves from a third, the editor opened and closed on
// the message thread, all while audio runs.

#include "StressHost.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <thread>

using namespace Quorvix::Stress;

namespace
{
// A host's state block wraps the plug-in's own state in its own XML.
bool isWellFormedHostState (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr && xml->hasTagName ("VST3PluginState") && xml->getChildByName ("IComponent") != nullptr;
}

// The plug-in's own state block: the five parameters, each within its range.
bool isWellFormedPluginState (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr || ! xml->hasTagName ("QuorvixVeldspar"))
        return false;
    int params = 0;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto value = param->getDoubleAttribute ("value", -1000.0);
        const auto isGain = param->getStringAttribute ("id") == "outputGain";
        if (value < (isGain ? -24.0 : 0.0) || value > (isGain ? 12.0 : 100.0))
            return false;
        ++params;
    }
    return params == 5;
}

// The smallest IBStream a host hands to IComponent::getState: a growing block.
class StateStream : public Steinberg::IBStream
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto n = (Steinberg::int32) juce::jmin ((juce::int64) numBytes, (juce::int64) data.getSize() - position);
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += juce::jmax (0, n);
        if (numBytesRead != nullptr)
            *numBytesRead = juce::jmax (0, n);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        if ((juce::int64) data.getSize() < position + numBytes)
            data.setSize ((size_t) (position + numBytes));
        std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (juce::int64) data.getSize();
        position = juce::jlimit ((juce::int64) 0, (juce::int64) data.getSize(), base + pos);
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        *pos = position;
        return Steinberg::kResultOk;
    }

    juce::MemoryBlock data;
    juce::int64 position = 0;
};
} // namespace

TEST (HostStress, AutomationAndStateSavesFromOtherThreadsWhileAudioRuns)
{
    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    std::atomic<bool> running { true };
    int automationEvents = 0;
    int saves = 0;
    int badSaves = 0;

    AudioThread audio (*plugin, 48000.0, 256, true);

    std::thread automation ([&]
    {
        juce::Random random (17);
        while (running.load())
        {
            parameter (*plugin, (ParameterIndex) random.nextInt (5)).setValueNotifyingHost (random.nextFloat());
            if (++automationEvents % 8 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    // The third thread asks the plug-in's component for its state directly, as a
    // host's saving thread does; JUCE's host would insist on its message thread.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (plugin->getPlatformSpecificData());
    ASSERT_NE (component, nullptr);
    std::thread saver ([&]
    {
        while (running.load())
        {
            StateStream stream;
            if (component->getState (&stream) != Steinberg::kResultOk || ! isWellFormedPluginState (stream.data))
                ++badSaves;
            ++saves;
        }
    });

    // Meanwhile the message thread saves through the host, as a project save does.
    int hostSaves = 0;
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        EXPECT_TRUE (isWellFormedHostState (state));
        ++hostSaves;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    running.store (false);
    automation.join();
    saver.join();
    audio.stop();

    EXPECT_EQ (audio.nonFiniteBlocks, 0);
    EXPECT_EQ (badSaves, 0);
    EXPECT_GT (audio.blocks, 100);
    EXPECT_GT (saves, 10);
    EXPECT_GT (hostSaves, 10);
    EXPECT_GT (automationEvents, 1000);

    // Afterwards the instance still takes automation and saves what it holds: a
    // fresh instance restored from that state reports the same values. (JUCE's host
    // queues automation for the edit controller and replays the queue when it saves;
    // drain it first, so that no stale value from above lands after the final ones.)
    juce::MemoryBlock drained;
    plugin->getStateInformation (drained);
    const float finalValues[] = { 0.25f, 0.5f, 0.75f, 0.125f, 0.5f };
    for (int i = 0; i < 5; ++i)
        parameter (*plugin, (ParameterIndex) i).setValueNotifyingHost (finalValues[i]);
    juce::AudioBuffer<float> buffer (2, 256);
    Material (48000.0).fill (buffer);
    process (*plugin, buffer);
    EXPECT_TRUE (allFinite (buffer));

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto restored = loadPlugin (48000.0, 256);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (parameter (*restored, (ParameterIndex) i).getValue(), finalValues[i], 0.002f) << "parameter " << i;

    RecordProperty ("blocks", audio.blocks);
    RecordProperty ("automationEvents", automationEvents + audio.automationEvents);
    RecordProperty ("stateSaves", saves + hostSaves);
    std::printf ("[ figures  ] %d blocks, %d automation events (%d from the audio thread), %d state saves (%d through the host)\n",
                 audio.blocks, automationEvents + audio.automationEvents, audio.automationEvents, saves + hostSaves, hostSaves);
}

// The editor is created and destroyed 50 times on the message thread while audio
// runs and parameters move; it is never put on screen (no display needed). Each
// editor lives long enough for its timers to fire on the plug-in's own message
// thread.
TEST (HostStress, EditorCreatedAndDestroyedWhileAudioRuns)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    constexpr int cycles = 50;
    AudioThread audio (*plugin, 44100.0, 512, true);

    int created = 0;
    for (int i = 0; i < cycles; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "cycle " << i;
        ++created;
        // The host window takes the size of the plug-in's editor: 880 x 560 means
        // the plug-in really built its editor.
        EXPECT_EQ (editor->getWidth(), 880) << "cycle " << i;
        EXPECT_EQ (editor->getHeight(), 560) << "cycle " << i;
        std::this_thread::sleep_for (std::chrono::milliseconds (i % 5 == 0 ? 70 : 10));
        plugin->editorBeingDeleted (editor.get());
    }
    audio.stop();

    EXPECT_EQ (created, cycles);
    EXPECT_EQ (audio.nonFiniteBlocks, 0);
    EXPECT_GT (audio.blocks, 10);
    RecordProperty ("editorCycles", created);
    std::printf ("[ figures  ] %d editor cycles, %d blocks, %d automation events\n", created, audio.blocks, audio.automationEvents);
}
