// The same no-heap rule as seen by a host: the counting allocator in this
// executable also sees every allocation and free made inside the plug-in's shared
// object and inside the libraries linked into it.
#include "support/BufferingTransform.h"
#include "support/CountingAllocator.h"
#include "support/HostedPlugin.h"
#include "support/ModuleSymbol.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

using namespace Quorvix::Testing;

namespace
{
// How many spectrum transforms the loaded module has run.
const std::atomic<std::uint64_t>* moduleTransformCounter()
{
    const auto module = std::filesystem::path (QUORVIX_BUNDLE_PATH) / "Contents" / "x86_64-linux" / "Quorvix Veldspar.so";
    return static_cast<const std::atomic<std::uint64_t>*> (
        loadedSymbolAddress (module, "_ZN7Quorvix7RealFft9performedE"));
}
} // namespace

TEST (HostedAudioThread, TwelveSecondsWithEverySettingMovingTouchNoHeap)
{
    constexpr double sampleRate = 48000.0;
    auto plugin = loadPlugin (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, 512);
    const auto* transforms = moduleTransformCounter();
    ASSERT_NE (transforms, nullptr) << "the module's transform counter is not in its symbol table";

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

    // Every setting moves before every block (at least every 10.7 ms of audio).
    std::size_t allocations = 0, frees = 0;
    int blocks = 0;
    std::int64_t samples = 0;
    const auto transformsBefore = transforms->load();
    while (samples < (std::int64_t) (12 * sampleRate))
    {
        for (const auto size : { 512, 64, 1, 0, 256, 64, 64 })
        {
            ScopedAllocationCount counter;
            processWithNewSettings (size);
            allocations += counter.allocations();
            frees += counter.frees();
            ++blocks;
            samples += size;
        }
    }
    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    EXPECT_EQ (frees, 0u) << "over " << blocks << " blocks";

    // The count means something only if the spectra ran: with blocks shorter
    // than a frame, each analyser completes one every 2048 samples.
    const auto framesPerAnalyser = (std::uint64_t) (samples / 2048) - 1;
    EXPECT_GE (transforms->load() - transformsBefore, 2 * framesPerAnalyser);
    plugin->releaseResources();
}

TEST (HostedAudioThread, CounterSeesHeapCallsInsideAnotherSharedObject)
{
    // FFTW as a shared library: its heap calls are made inside another object, as
    // those of the plug-in's statically linked copy are.
    auto* library = dlopen ("libfftw3f.so.3", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const FftwFunctions fftw {
        reinterpret_cast<decltype (&fftwf_plan_dft_r2c_1d)> (dlsym (library, "fftwf_plan_dft_r2c_1d")),
        reinterpret_cast<decltype (&fftwf_execute)> (dlsym (library, "fftwf_execute")),
        reinterpret_cast<decltype (&fftwf_destroy_plan)> (dlsym (library, "fftwf_destroy_plan")),
    };
    ASSERT_TRUE (fftw.plan != nullptr && fftw.execute != nullptr && fftw.destroy != nullptr);

    const auto calls = heapCallsOfABufferingRun (fftw);
    EXPECT_EQ (calls.allocations, 1u);
    EXPECT_EQ (calls.frees, 1u);
}
