// The same no-allocation rule as seen by a host: the counting allocator in this
// executable also sees every allocation made inside the plug-in's shared object.
#include "support/CountingAllocator.h"
#include "support/HostedPlugin.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace Quorvix::Testing;

TEST (HostedAudioThread, ProcessingThroughTheVst3InterfaceAllocatesNothing)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (9);

    const auto processWithNewSettings = [&] (int size)
    {
        for (int i = 0; i < 5; ++i)
            hostedParameter (*plugin, i).setValueNotifyingHost (random.nextFloat());
        fillNoise (buffer, random, 0.5f);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, size);
        plugin->processBlock (view, midi);
    };

    for (int warmUp = 0; warmUp < 4; ++warmUp)
        processWithNewSettings (512);

    std::size_t allocations = 0;
    int blocks = 0;
    for (int round = 0; round < 200; ++round)
    {
        for (const auto size : { 512, 64, 1, 0, 256 })
        {
            ScopedAllocationCount counter;
            processWithNewSettings (size);
            allocations += counter.count();
            ++blocks;
        }
    }
    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    plugin->releaseResources();
}
