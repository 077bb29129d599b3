// Cost of the processor's audio callback, stereo at 48 kHz, for several host
// block sizes, with the capture rings empty or full:
//   processBlockCost/<block>/0: rings empty (the capture restarts every second)
//   processBlockCost/<block>/1: rings full, done flag up (no editor open)
// Counters:
//   ns_per_sample      mean callback time per stereo sample, over all blocks,
//                      including those that run the two spectrum transforms
//   realtime_factor    how many times faster than real time one instance runs
//   transform_block_us mean time of the blocks that ran the spectrum transforms
//   worst_block_us     the slowest single block seen (includes the machine's
//                      own interruptions)
//   yardstick_ratio    callback time over the time of 25 plain biquads run one
//                      after another over the same blocks, timed in the same
//                      loop: a figure that does not depend on the machine's speed
// toneChainCost/<block>/<moving>: the tone chain alone, with steady settings (0)
// or a mud target that changes every block (1).
#include "core/QuorvixProcessor.h"
#include "core/ToneChain.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int sourceSeconds = 1;

using Clock = std::chrono::steady_clock;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

// Twenty-five single biquads, each run over the whole block before the next: the
// way a plain filter loop spends its time, one serial chain at a time.
class PlainBiquads
{
public:
    explicit PlainBiquads (int maxBlock) : scratch ((size_t) maxBlock)
    {
        for (size_t i = 0; i < filters.size(); ++i)
        {
            *filters[i].coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (
                sampleRate, 20.0f * std::pow (1.2f, (float) i), 3.0f);
            filters[i].reset();
        }
    }

    void process (const float* input, int numSamples) noexcept
    {
        for (auto& filter : filters)
        {
            for (int j = 0; j < numSamples; ++j)
                scratch[(size_t) j] = filter.processSample (input[j]);
            benchmark::DoNotOptimize (scratch.data());
        }
    }

private:
    std::array<juce::dsp::IIR::Filter<float>, 25> filters;
    std::vector<float> scratch;
};

void processBlockCost (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto ringsFull = state.range (1) == 1;
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvixProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.parameters.getParameter ("mud")->setValueNotifyingHost (0.6f);
    processor.parameters.getParameter ("tightness")->setValueNotifyingHost (0.4f);
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.8f);

    // One second of noise, read block after block, so the input keeps changing.
    const auto sourceLength = (int) sampleRate * sourceSeconds;
    juce::AudioBuffer<float> source (2, sourceLength);
    juce::Random random (1);
    fillNoise (source, random);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int readPosition = 0;
    auto nextBlock = [&] {
        if (readPosition + blockSize > sourceLength)
            readPosition = 0;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, readPosition, blockSize);
        readPosition += blockSize;
    };

    // Samples processed since prepare: the spectra compute a frame in the block in
    // which another 2048 of them are complete.
    int64_t position = 0;

    // Fill the rings (uniform noise keeps the done flag down until they are full).
    if (ringsFull)
        for (; position < (int64_t) (9.0 * sampleRate); position += blockSize)
        {
            nextBlock();
            processor.processBlock (buffer, midi);
        }

    PlainBiquads yardstick (blockSize);
    double seconds = 0.0, yardstickSeconds = 0.0, transformSeconds = 0.0, worst = 0.0;
    int64_t transformBlocks = 0, samplesSinceRestart = 0;

    for (auto _ : state)
    {
        nextBlock();
        const auto start = Clock::now();
        processor.processBlock (buffer, midi);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        const auto yardstickStart = Clock::now();
        yardstick.process (source.getReadPointer (0, readPosition - blockSize), blockSize);
        const std::chrono::duration<double> yardstickElapsed = Clock::now() - yardstickStart;

        state.SetIterationTime (elapsed.count());
        seconds += elapsed.count();
        yardstickSeconds += yardstickElapsed.count();
        worst = juce::jmax (worst, elapsed.count());

        const auto before = position;
        position += blockSize;
        if (before / 2048 != position / 2048)
        {
            transformSeconds += elapsed.count();
            ++transformBlocks;
        }

        samplesSinceRestart += blockSize;
        if (! ringsFull && samplesSinceRestart >= (int64_t) sampleRate)
        {
            state.PauseTiming();
            processor.analyser.reset();
            samplesSinceRestart = 0;
            state.ResumeTiming();
        }
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = seconds * 1.0e9 / samples;
    state.counters["realtime_factor"] = samples / sampleRate / seconds;
    state.counters["transform_block_us"] = transformBlocks > 0 ? transformSeconds * 1.0e6 / (double) transformBlocks : 0.0;
    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["yardstick_ratio"] = seconds / yardstickSeconds;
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

BENCHMARK (processBlockCost)
    ->ArgsProduct ({ { 32, 64, 512, 4096 }, { 0, 1 } })
    ->ArgNames ({ "block", "full" })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
