// Test entry point: one JUCE GUI initialiser for the whole run, and a logger
// that turns JUCE assertion reports into test failures.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace
{
class AssertionFailingLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (message.contains ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    // Never deleted: JUCE may still log while shutting down.
    juce::Logger::setCurrentLogger (new AssertionFailingLogger());
    return RUN_ALL_TESTS();
}
