#pragma once

// Loads the built VST3 bundle through JUCE's own VST3 host, as a DAW would.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace Quorvix::Testing
{
inline juce::File bundleFile()
{
    return juce::File (QUORVIX_BUNDLE_PATH);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFile().getFullPathName());
    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in type in " << QUORVIX_BUNDLE_PATH << ", found " << types.size();
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not load the plug-in: " << error;
    return instance;
}

// The plug-in's own parameters come first; the host wrapper adds "Bypass" after them.
inline juce::AudioProcessorParameter& hostedParameter (juce::AudioPluginInstance& plugin, int index)
{
    return *plugin.getParameters()[index];
}
} // namespace Quorvix::Testing
