/*
 * Checks only that the hosted-test build links and can construct JUCE's VST3 format.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
TEST (HostSmoke, Nothing) { juce::VST3PluginFormat f; SUCCEED(); }
