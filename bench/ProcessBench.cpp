// Cost of the processor's audio callback, stereo at 48 kHz, for several host
// block sizes. Reports nanoseconds per sample and the realtime factor (how many
// times faster than real time one instance runs).
#include "core/QuorvixProcessor.h"
#include "core/ToneChain.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr double sampleRate = 48000.0;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

void processBlockCost (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvixProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.parameters.getParameter ("mud")->setValueNotifyingHost (0.6f);
    processor.parameters.getParameter ("tightness")->setValueNotifyingHost (0.4f);
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.8f);

    juce::AudioBuffer<float> source (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    fillNoise (source, random);
    juce::MidiBuffer midi;

    // Only the callback is timed, not the copy of the input.
    double seconds = 0.0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        state.SetIterationTime (elapsed.count());
        seconds += elapsed.count();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = seconds * 1.0e9 / samples;
    state.counters["realtime_factor"] = samples / sampleRate / seconds;
}

// The tone chain alone, stereo at 48 kHz with a sub-peak cut engaged. Argument 1
// chooses steady settings (0) or a mud target that changes every block (1), so
// that its smoother ramps all the time and coefficients follow it.
void toneChainCost (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto moving = state.range (1) != 0;
    ToneChain chain;
    chain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    fillNoise (buffer, random);

    // The buffer is processed in place again and again; at 0 dB output the
    // content above the low end passes unchanged, so the level does not decay.
    juce::ScopedNoDenormals noDenormals;
    int block = 0;
    for (auto _ : state)
    {
        const auto mud = moving && (block++ % 2 != 0) ? 20.0f : 60.0f;
        chain.process (buffer, mud, 40.0f, 50.0f, 80.0f, 0.0f, 60.0f, -6.0f, 2.0f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (toneChainCost)->Args ({ 64, 0 })->Args ({ 512, 0 })->Args ({ 64, 1 })->Args ({ 512, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockCost)->Arg (32)->Arg (64)->Arg (512)->Arg (4096)->UseManualTime()->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
