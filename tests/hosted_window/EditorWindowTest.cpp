// The editor of the built VST3 as a real window on the desktop, embedded by the
// host as a DAW embeds it, while audio runs and parameters are automated from
// another thread. Runs on the test thread; everything that touches windows is
// handed to the message thread, which main keeps dispatching.

#include "StressHost.h"
#include "XlibSetup.h"

#include <functional>

using namespace Quorvix::Stress;

// Keeps a plug-in instance alive until the message loop has stopped (WindowMain.cpp).
void retireAfterMessageLoop (std::unique_ptr<juce::AudioPluginInstance> instance);

namespace
{
void onMessageThread (std::function<void()> function)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* data) -> void*
        {
            (*static_cast<std::function<void()>*> (data))();
            return nullptr;
        },
        &function);
}
} // namespace

TEST (HostWindow, EditorOnTheDesktopWhileAudioRunsAndParametersMove)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorEditor* editor = nullptr;
    onMessageThread ([&]
    {
        plugin = loadPlugin (48000.0, 256);
        if (plugin == nullptr)
            return;
        editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return;
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    });
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> running { true };
    int automationEvents = 0;
    {
        AudioThread audio (*plugin, 48000.0, 256, false);
        std::thread automation ([&]
        {
            juce::Random random (23);
            while (running.load())
            {
                parameter (*plugin, (ParameterIndex) random.nextInt (5)).setValueNotifyingHost (random.nextFloat());
                ++automationEvents;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        std::this_thread::sleep_for (std::chrono::milliseconds (2000));
        running.store (false);
        automation.join();
        audio.stop();
        EXPECT_EQ (audio.nonFiniteBlocks, 0);
        EXPECT_GT (audio.blocks, 100);
        std::printf ("[ figures  ] window open 2 s: %d blocks, %d automation events\n", audio.blocks, automationEvents);
    }

    bool showing = false;
    int width = 0, height = 0;
    onMessageThread ([&]
    {
        showing = editor->isShowing() && editor->getPeer() != nullptr;
        width = editor->getWidth();
        height = editor->getHeight();
    });
    EXPECT_TRUE (showing);
    // The host sizes its window to the plug-in's view once it is attached.
    EXPECT_EQ (width, 880);
    EXPECT_EQ (height, 560);

    onMessageThread ([&]
    {
        plugin->editorBeingDeleted (editor);
        delete editor;
        plugin->releaseResources();
    });
    // JUCE's VST3 host keeps a file-descriptor callback of its shared run loop
    // registered with the message loop after the last instance has deleted that
    // run loop; an event dispatched then reads freed memory. The instance is
    // therefore deleted only after the message loop has stopped.
    retireAfterMessageLoop (std::move (plugin));
    EXPECT_EQ (Quorvix::Xlib::otherErrors(), 0);
    std::printf ("[ figures  ] %d BadAtom errors tolerated\n", Quorvix::Xlib::badAtomErrors());
}
