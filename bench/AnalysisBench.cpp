// Cost of the capture and spectra on the audio thread, and of finishing an
// analysis on the message thread, at 48 kHz.
//   processBlockWithCapture/<block>/0: capture rings empty (restarted each second)
//   processBlockWithCapture/<block>/1: rings full, done flag up (no editor)
//   processBlockWithCapture/<block>/2: rings full while a capture is still judged
//                                      (the readiness test runs every block)
//   captureBlock/<block>: LowEndAnalyser::pushBlock alone, rings full and the
//                         done flag up (the filters and ring writes, nothing
//                         of the tone chain or the spectra)
//   finishFullRing: LowEndAnalyser::finish over a full 8-second capture of
//                   sub-heavy material (levels, peak search over all bands)
//   spectrumTransform: one 2048-point real forward transform of the spectra's
//                      FFTW plan (the spectra run two per 2048 samples)
#include "analysis/RealFft.h"
#include "analysis/SpectrumAnalyser.h"
#include "core/QuorvixProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

void fill (juce::AudioBuffer<float>& buffer, float amplitude, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
}

void reportTimePerSample (benchmark::State& state, int blockSize)
{
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Noise of the given amplitude, plus a 50 Hz sine of subAmplitude.
void playSeconds (QuorvixProcessor& processor, double seconds, float amplitude, float subAmplitude = 0.0f)
{
    juce::AudioBuffer<float> buffer (2, 4800);
    juce::MidiBuffer midi;
    juce::Random random (7);
    int64_t n = 0;
    for (int b = 0; b < (int) (seconds * 10.0); ++b)
    {
        fill (buffer, amplitude, random);
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        {
            const auto sub = subAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * (double) n / sampleRate);
            for (int c = 0; c < 2; ++c)
                buffer.addSample (c, i, sub);
        }
        processor.processBlock (buffer, midi);
    }
}

void processBlockWithCapture (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto ringState = state.range (1);
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<QuorvixProcessor>();
    processor->prepareToPlay (sampleRate, blockSize);

    // Uniform noise keeps the done flag down until the rings are full.
    if (ringState == 1)
        playSeconds (*processor, 9.0, 0.3f);

    juce::AudioBuffer<float> source (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    fill (source, 0.3f, random);
    juce::MidiBuffer midi;

    int64_t samplesSinceRestart = 0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        samplesSinceRestart += blockSize;
        if (ringState == 0 && samplesSinceRestart >= (int64_t) sampleRate)
        {
            state.PauseTiming();
            processor->analyser.reset();
            samplesSinceRestart = 0;
            state.ResumeTiming();
        }
        else if (ringState == 2 && processor->analyser.analysisDone.load())
        {
            // Keep a long capture under judgement: restart and refill to just
            // under eight seconds of quiet material, off the clock.
            state.PauseTiming();
            processor->analyser.finish (Quorvix::TargetMode::mixBus);
            playSeconds (*processor, 7.5, 0.001f);
            state.ResumeTiming();
        }
    }

    reportTimePerSample (state, blockSize);
}

void captureBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    Quorvix::LowEndAnalyser analyser;
    analyser.prepare (sampleRate, 2.0);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random random (1);
    for (int filled = 0; filled < (int) (9.0 * sampleRate); filled += blockSize)
    {
        fill (block, 0.3f, random);
        analyser.pushBlock (block);
    }

    for (auto _ : state)
    {
        analyser.pushBlock (block);
        benchmark::ClobberMemory();
    }

    reportTimePerSample (state, blockSize);
}

void finishFullRing (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<QuorvixProcessor>();
    processor->prepareToPlay (sampleRate, 512);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Sub-heavy material: the peak search over the narrow bands runs too.
        playSeconds (*processor, 8.5, 0.05f, 0.4f);
        state.ResumeTiming();
        processor->analyser.finish (Quorvix::TargetMode::mixBus);
    }
}
void spectrumTransform (benchmark::State& state)
{
    Quorvix::RealFft fft (Quorvix::SpectrumAnalyser::fftSize);
    std::vector<float> frame ((size_t) fft.getSize());
    juce::Random random (3);
    for (auto& x : frame)
        x = random.nextFloat() * 2.0f - 1.0f;

    for (auto _ : state)
    {
        std::copy (frame.begin(), frame.end(), fft.input());
        fft.perform();
        benchmark::DoNotOptimize (fft.bins());
    }
}
} // namespace

BENCHMARK (spectrumTransform)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockWithCapture)
    ->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 64, 2 })
    ->Args ({ 512, 0 })->Args ({ 512, 1 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (captureBlock)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (finishFullRing)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
