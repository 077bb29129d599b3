#pragma once

// Helpers for the host stress tests: load the built bundle the way a host does,
// make programme-like material and check what comes back.

#include "support/HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace Quorvix::Stress
{
// The plug-in lists its five parameters first, in this order.
enum ParameterIndex
{
    mud = 0,
    tightness,
    focus,
    mix,
    outputGain
};

// A fresh instance of the bundle, stereo in and out, prepared for the rate and
// block size given (0 = loaded only).
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    auto instance = Quorvix::Testing::loadPlugin (sampleRate, blockSize);
    if (instance != nullptr && blockSize > 0)
        instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

inline juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, ParameterIndex index)
{
    return Quorvix::Testing::hostedParameter (instance, (int) index);
}

// Normalised values; reaches the plug-in with the next block, as host automation does.
inline void setParameters (juce::AudioPluginInstance& instance, std::initializer_list<std::pair<ParameterIndex, float>> values)
{
    for (const auto& [index, value] : values)
        parameter (instance, index).setValueNotifyingHost (value);
}

// Programme-like test material: a sub tone, a low-mid tone and noise, different
// per channel, continuous across blocks (index counts from the start of the run).
class Material
{
public:
    explicit Material (double sampleRateIn, juce::int64 seed = 1) : sampleRate (sampleRateIn), random (seed) {}

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const auto t = (double) position / sampleRate;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 45.0 * t + c)
                                  + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 250.0 * t);
                buffer.setSample (c, i, (float) tone + 0.05f * (random.nextFloat() * 2.0f - 1.0f));
            }
        }
    }

private:
    double sampleRate;
    juce::Random random;
    juce::int64 position = 0;
};

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int count = -1)
{
    if (count < 0)
        count = buffer.getNumSamples() - start;
    double sum = 0.0;
    for (int i = start; i < start + count; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

inline void process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

// Processes material block after block on its own thread until stopped; every
// output sample must be finite. Optionally automates a parameter itself every
// few blocks, as a host does with sample-accurate automation.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& pluginIn, double rate, int blockSizeIn, bool automateIn)
        : plugin (pluginIn), material (rate, 5), blockSize (blockSizeIn), automate (automateIn)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    int blocks = 0;
    int automationEvents = 0;
    int nonFiniteBlocks = 0;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (99);
        while (running.load())
        {
            if (automate && blocks % 4 == 0)
            {
                parameter (plugin, (ParameterIndex) random.nextInt (5)).setValueNotifyingHost (random.nextFloat());
                ++automationEvents;
            }
            material.fill (buffer);
            process (plugin, buffer);
            if (! allFinite (buffer))
                ++nonFiniteBlocks;
            ++blocks;
        }
    }

    juce::AudioPluginInstance& plugin;
    Material material;
    int blockSize;
    bool automate;
    std::atomic<bool> running { true };
    std::thread thread;
};
} // namespace Quorvix::Stress
