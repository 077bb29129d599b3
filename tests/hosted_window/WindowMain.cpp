// Entry point of the windowed host test: Xlib first, then JUCE; the tests run on
// a thread of their own while this thread runs JUCE's message loop, so that the
// window is painted and the plug-in's timers fire as in a real host.
#include "XlibSetup.h"

#include "support/AssertionFailingLogger.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace
{
std::vector<std::unique_ptr<juce::AudioPluginInstance>> retired;
} // namespace

void retireAfterMessageLoop (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    juce::MessageManager::callAsync ([held = std::make_shared<std::unique_ptr<juce::AudioPluginInstance>> (std::move (instance))]
                                     { retired.push_back (std::move (*held)); });
}

int main (int argc, char** argv)
{
    Quorvix::Xlib::prepare();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    // Never deleted: JUCE may still log while shutting down.
    juce::Logger::setCurrentLogger (new Quorvix::Testing::AssertionFailingLogger());

    int result = 1;
    std::thread tests ([&result]
    {
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    tests.join();
    retired.clear();
    return result;
}
