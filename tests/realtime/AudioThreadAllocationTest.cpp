// The audio callback must never touch the heap once prepared: the counting
// allocator sees every allocation and every free made on this thread, including
// those made inside the libraries the plug-in links.
#include "analysis/RealFft.h"
#include "core/QuorvixProcessor.h"
#include "support/BufferingTransform.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <functional>

using namespace Quorvix::Testing;

// One prepared processor runs 40 rounds of the twelve block sizes below, with every parameter and
// the peak cut moved before each block; only the heap calls made during those moves and blocks are
// summed.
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
        // A view over the preallocated buffer refers to its channels rather than owning memory, so
        // no block in the loop needs an allocation of its own.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, 512);
        p.processBlock (view, midi);
    }

    // The sizes include zero, one, odd lengths and lengths on both sides of powers of two; the
    // largest, 10000, equals the buffer's length, so every view fits.
    const int blockSizes[] = { 512, 1, 17, 64, 0, 4096, 4097, 8192, 10000, 31, 32, 33 };
    std::size_t allocations = 0, frees = 0;
    int blocks = 0, blocksOfAFrameOrMore = 0;
    // The transform count is read before the loop so that only transforms run by the counted
    // blocks enter the difference below.
    const auto transformsBefore = Quorvix::RealFft::performedInModule();
    for (int round = 0; round < 40; ++round)
    {
        for (const auto size : blockSizes)
        {
            fillNoise (buffer, random, 0.5f);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, size);
            // The peak cut cycles through four settings: round 0 gives 30 Hz, 0 dB, Q 1, and round
            // 5 gives cut 1, so 40 Hz, -2 dB, Q 2.
            const float cut = (float) (round % 4);
            // Made after the noise fill and the view, so the test's own work is not counted;
            // parameter changes are counted because a host makes them on the audio thread too.
            ScopedAllocationCount counter;
            for (auto* param : params)
                param->setValueNotifyingHost (random.nextFloat());
            p.peakCutFrequency = 30.0f + 10.0f * cut;
            p.peakCutGainDb = -2.0f * cut;
            p.peakCutQ = 1.0f + cut;
            p.processBlock (view, midi);
            allocations += counter.allocations();
            frees += counter.frees();
            ++blocks;
            if (size >= Quorvix::SpectrumAnalyser::fftSize)
                ++blocksOfAFrameOrMore;
        }
    }

    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    EXPECT_EQ (frees, 0u) << "over " << blocks << " blocks";

    // The count means something only if the spectra ran: a block of a whole frame
    // or more completes a frame in each of the two analysers.
    const auto transforms = Quorvix::RealFft::performedInModule() - transformsBefore;
    // At least two transforms per qualifying block, one for each analyser; fewer would mean the
    // counted blocks skipped the spectra.
    EXPECT_GE (transforms, 2u * (unsigned) blocksOfAFrameOrMore);
}

// Each case calls one entry point with known arguments and states exactly how many allocations and
// frees the counter must report for it.
TEST (AudioThread, CounterSeesEveryHeapEntryPoint)
{
    // Guards the guard. Each entry point is called through a pointer, so that the
    // compiler cannot drop an allocation whose memory is never used.
    using Call = std::function<void()>;
    // A volatile pointer is re-read at each call, so the compiler cannot see which function is
    // called and remove the pair.
    auto* volatile freeMemory = &free;
    const auto allocateThenFree = [&] (void* (*allocate) (std::size_t), std::size_t size) {
        auto* volatile entry = allocate;
        freeMemory (entry (size));
    };
    struct Case
    {
        const char* entry;
        Call call;
        std::size_t allocations, frees;
    };
    const Case cases[] = {
        { "malloc + free", [&] { allocateThenFree (&malloc, 100); }, 1, 1 },
        { "valloc + free", [&] { allocateThenFree (&valloc, 100); }, 1, 1 },
        { "pvalloc + free", [&] { allocateThenFree (&pvalloc, 100); }, 1, 1 },
        { "memalign + free", [&] { auto* volatile entry = &memalign; freeMemory (entry (64, 100)); }, 1, 1 },
        { "aligned_alloc + free", [&] { auto* volatile entry = &aligned_alloc; freeMemory (entry (64, 128)); }, 1, 1 },
        { "calloc + free", [&] { auto* volatile entry = &calloc; freeMemory (entry (10, 10)); }, 1, 1 },
        { "realloc twice + free", [&] {
              auto* volatile entry = &realloc;
              // realloc of a null pointer allocates; the replacement counts each realloc as one
              // allocation and never as a free, so two reallocs and one free give 2 and 1.
              freeMemory (entry (entry (nullptr, 10), 1000));
          }, 2, 1 },
        { "reallocarray + free", [&] { auto* volatile entry = &reallocarray; freeMemory (entry (nullptr, 10, 10)); }, 1, 1 },
        { "posix_memalign + free", [&] {
              auto* volatile entry = &posix_memalign;
              void* memory = nullptr;
              // The memory is freed only if posix_memalign succeeded; a failure would leave the
              // free count at 0 and fail the case.
              if (entry (&memory, 64, 100) == 0)
                  freeMemory (memory);
          }, 1, 1 },
        { "free of nothing", [&] { freeMemory (nullptr); }, 0, 0 },
        { "new + delete", [] {
              auto* p = new int (3);
              // The empty asm takes the pointer as an input and clobbers memory, so the new and
              // delete pair counts as used and cannot be elided.
              asm volatile ("" : : "g"(p) : "memory");
              delete p;
          }, 1, 1 },
        { "new[] + delete[]", [] {
              auto* p = new int[7];
              asm volatile ("" : : "g"(p) : "memory");
              delete[] p;
          }, 1, 1 },
        { "aligned new + delete", [] {
              struct alignas (64) Wide { float x[16]; };
              auto* p = new Wide();
              asm volatile ("" : : "g"(p) : "memory");
              delete p;
          }, 1, 1 },
        { "HeapBlock", [] {
              // HeapBlock allocates in its constructor and frees when the lambda ends, giving one
              // call of each.
              juce::HeapBlock<char> block (100);
              asm volatile ("" : : "g"(block.get()) : "memory");
          }, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh counter per case restarts both totals at zero, so each case is judged on its own
        // calls.
        ScopedAllocationCount counter;
        c.call();
        EXPECT_EQ (counter.allocations(), c.allocations) << c.entry;
        EXPECT_EQ (counter.frees(), c.frees) << c.entry;
    }
}

TEST (AudioThread, CounterSeesTheHeapCallsOfABufferingTransform)
{
    // These are the FFTW functions linked into the test; one run of the unaligned in-place plan
    // must show its scratch buffer as exactly one allocation and one free.
    const auto calls = heapCallsOfABufferingRun ({ &fftwf_plan_dft_r2c_1d, &fftwf_execute, &fftwf_destroy_plan });
    EXPECT_EQ (calls.allocations, 1u);
    EXPECT_EQ (calls.frees, 1u);
}
