// The audio thread processes blocks while another thread finishes analyses,
// applies suggestions, fetches spectrum frames and saves the state. Built with
// ThreadSanitizer in CI; any report fails the run.
#include "core/QuorvixProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
// Used both by prepareToPlay and as the sample clock of the generated tone, so the tone's
// frequencies hold at the rate the processor was prepared for.
constexpr double sampleRate = 48000.0;

// Long enough for several capture cycles at realistic block sizes.
std::chrono::milliseconds runTime()
{
    // The variable gives the run time in milliseconds; std::atoi turns text that is not a number
    // into 0.
    if (const auto* env = std::getenv ("QUORVIX_CONCURRENCY_MS"))
        return std::chrono::milliseconds (std::atoi (env));
    return std::chrono::milliseconds (3000);
}
} // namespace

TEST (Concurrency, ProcessingWhileTheMessageThreadAnalysesAndApplies)
{
    auto processor = std::make_unique<QuorvixProcessor>();
    processor->prepareToPlay (sampleRate, 256);

    std::atomic<bool> running { true };
    std::atomic<int64_t> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // n counts samples across blocks, so the tone stays continuous whatever size each block
        // has.
        int64_t n = 0;
        int sizeStep = 0;
        while (running.load (std::memory_order_relaxed))
        {
            // Varying block sizes, including empty ones and one channel less.
            const int sizes[] = { 256, 64, 0, 480, 1024, 32 };
            const auto size = sizes[(size_t) (sizeStep++ % 6)];
            // Checked after the increment, so every seventh block is mono; since 6 and 7 share no
            // factor, the mono block falls on each size in turn, the empty one included.
            const auto channels = (sizeStep % 7 == 0) ? 1 : 2;
            buffer.setSize (channels, size, false, false, true);
            for (int i = 0; i < size; ++i, ++n)
            {
                const auto t = (double) n / sampleRate;
                const auto x = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t)
                                        + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 250.0 * t));
                for (int c = 0; c < channels; ++c)
                    buffer.setSample (c, i, x);
            }
            processor->processBlock (buffer, midi);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    int analyses = 0;
    int frames = 0;
    float before[512] {};
    float after[512] {};
    const auto end = std::chrono::steady_clock::now() + runTime();
    while (std::chrono::steady_clock::now() < end)
    {
        // Besides each finished capture, the analysis is also forced whenever the count is a
        // multiple of 4: at 0, then again at 4 after three finished captures, and so on.
        if (processor->analyser.analysisDone.load() || analyses % 4 == 0)
        {
            processor->runAnalysis();
            ++analyses;
        }
        processor->applySuggestions();
        frames += processor->beforeSpectrum.fetchFrame (before) ? 1 : 0;
        frames += processor->afterSpectrum.fetchFrame (after) ? 1 : 0;
        (void) processor->getAnalysisProgress();
        (void) processor->getExplanationText();
        (void) processor->getApplyMessage();

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setTargetMode (static_cast<Quorvix::TargetMode> (analyses % 4));
        // At 5 ms of sleep per pass, the default 3 s gives at most about 600 passes.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    running = false;
    // Joined before the processor is destroyed at the end of the scope, since the audio thread
    // holds it by reference.
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (analyses, 0);
    EXPECT_GT (frames, 0);
    EXPECT_TRUE (processor->getAnalysisResult().valid);
}
