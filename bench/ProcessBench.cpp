// Cost of the processor's audio callback, stereo at 48 kHz, for several host
// block sizes. Reports nanoseconds per sample and the realtime factor (how many
// times faster than real time one instance runs).
#include "core/QuorvixProcessor.h"

#include <benchmark/benchmark.h>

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

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlockCost)->Arg (32)->Arg (64)->Arg (512)->Arg (4096)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
