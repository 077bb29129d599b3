/*
 * Feeds generated signals through a QuorvixProcessor block by block and reads back its analysis.
 * Each Signal maps an absolute sample index to a value, and Rig keeps that index in position, so
 * consecutive play calls continue one signal where the last one stopped. play copies each value to
 * both channels and then calls processBlock. blocksUntilDone checks the analyser's done flag after
 * every block, and analyse runs the analysis and returns its result.
 */
#pragma once
// A processor prepared at 48 kHz and fed with generated stereo signals.
#include "core/QuorvixProcessor.h"

#include <cmath>
#include <functional>
#include <memory>

namespace AnalysisTesting
{
using namespace Quorvix;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 100 blocks per second
// These are 2 × 48000 and 8 × 48000 samples at sampleRate.
constexpr int twoSeconds = 96000;
constexpr int eightSeconds = 384000;

using Signal = std::function<float (int64_t sampleIndex)>;

inline Signal sine (float frequency, float amplitude)
{
    return [=] (int64_t n) {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) n / sampleRate);
    };
}

inline Signal noise (float amplitude)
{
    // The generator is shared, so every copy of the Signal draws from one generator seeded with
    // 42. This gives the same sequence on every run.
    auto random = std::make_shared<juce::Random> (42);
    return [=] (int64_t) { return amplitude * (random->nextFloat() * 2.0f - 1.0f); };
}

struct Rig
{
    std::unique_ptr<QuorvixProcessor> processor = std::make_unique<QuorvixProcessor>();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    int64_t position = 0;

    Rig() { processor->prepareToPlay (sampleRate, blockSize); }

    void play (const Signal& signal, int samples, int size = blockSize)
    {
        buffer.setSize (2, size, false, false, true);
        // Only whole blocks are played, so samples rounds up: 1000 samples at 480 play three
        // blocks, which is 1440 samples.
        for (int done = 0; done < samples; done += size)
        {
            for (int i = 0; i < size; ++i)
            {
                const auto x = signal (position + i);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            position += size;
            processor->processBlock (buffer, midi);
        }
    }

    // Blocks played until the done flag rose, or -1 within the limit.
    int blocksUntilDone (const Signal& signal, int maxBlocks)
    {
        for (int b = 1; b <= maxBlocks; ++b)
        {
            play (signal, blockSize);
            if (processor->analyser.analysisDone.load())
                return b;
        }
        return -1;
    }

    AnalysisResult analyse()
    {
        processor->runAnalysis();
        return processor->getAnalysisResult();
    }

    int captured() const { return processor->analyser.capturedSamples.load(); }
};
} // namespace AnalysisTesting
