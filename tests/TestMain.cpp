// Test entry point: one JUCE GUI initialiser for the whole run, and a logger
// that turns JUCE assertion reports into test failures.
#include "support/AssertionFailingLogger.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    // Never deleted: JUCE may still log while shutting down.
    juce::Logger::setCurrentLogger (new Quorvix::Testing::AssertionFailingLogger());
    return RUN_ALL_TESTS();
}
