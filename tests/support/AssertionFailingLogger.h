#pragma once

// A JUCE logger that prints every line and turns JUCE's assertion reports into
// test failures (assertions are logged, not fatal, in our builds).

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdio>

namespace Quorvix::Testing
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
} // namespace Quorvix::Testing
