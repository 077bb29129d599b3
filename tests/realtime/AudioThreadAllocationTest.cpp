// The audio callback must never touch the heap once prepared: the counting
// allocator sees every malloc / operator new made on this thread.
#include "core/QuorvixProcessor.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace Quorvix::Testing;

TEST (AudioThread, ProcessBlockAllocatesNothingWhileEverySettingMoves)
{
    constexpr double sr = 48000.0;
    QuorvixProcessor p;
    p.prepareToPlay (sr, 512);

    std::vector<juce::RangedAudioParameter*> params;
    for (auto* param : p.getParameters())
        params.push_back (dynamic_cast<juce::RangedAudioParameter*> (param));

    juce::AudioBuffer<float> buffer (2, 10000);
    juce::MidiBuffer midi;
    juce::Random random (5);

    // Warm-up: the first parameter change on a thread may set up JUCE's
    // thread-local storage once.
    params[0]->setValueNotifyingHost (0.5f);
    fillNoise (buffer, random, 0.5f);
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, 512);
        p.processBlock (view, midi);
    }

    const int blockSizes[] = { 512, 1, 17, 64, 0, 4096, 4097, 8192, 10000, 31, 32, 33 };
    std::size_t allocations = 0;
    int blocks = 0;
    for (int round = 0; round < 40; ++round)
    {
        for (const auto size : blockSizes)
        {
            fillNoise (buffer, random, 0.5f);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, size);
            const float cut = (float) (round % 4);
            ScopedAllocationCount counter;
            for (auto* param : params)
                param->setValueNotifyingHost (random.nextFloat());
            p.peakCutFrequency = 30.0f + 10.0f * cut;
            p.peakCutGainDb = -2.0f * cut;
            p.peakCutQ = 1.0f + cut;
            p.processBlock (view, midi);
            allocations += counter.count();
            ++blocks;
        }
    }

    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
}

TEST (AudioThread, CounterSeesAllocations)
{
    // Guards the guard: an allocation on the counted thread is seen.
    ScopedAllocationCount counter;
    auto* p = new int (3);
    juce::HeapBlock<char> block (100);
    asm volatile ("" : : "g"(p), "g"(block.get()) : "memory"); // keep both allocations
    delete p;
    EXPECT_EQ (counter.count(), 2u);
}
