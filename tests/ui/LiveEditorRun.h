#pragma once

// Runs an open editor against a live processor: one thread plays audio through
// processBlock while the calling (message) thread ticks the editor's timer and
// uses its controls the way a user would. Shared by the allocation test and the
// ThreadSanitizer test.

#include "ui/UiTestSupport.h"

#include <atomic>
#include <thread>

namespace Quorvix::Testing
{
struct LiveRunStats
{
    int blocks = 0;
    int ticks = 0;
    int analysesSeen = 0;
};

// blockHook runs on the audio thread around each block (for counting); it gets
// the block index and a callable that processes the block.
template <typename BlockHook>
LiveRunStats runEditorAgainstAudio (QuorvixProcessor& processor, QuorvixEditor& editor, int numBlocks,
                                    BlockHook&& blockHook)
{
    constexpr int blockSize = 512;
    std::atomic<int> processed { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        double phase = 0.0;
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto s = 0.5f * (float) std::sin (phase) + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                phase += juce::MathConstants<double>::twoPi * 55.0 / 48000.0;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, 0.8f * s);
            }
            blockHook (b, [&] { processor.processBlock (buffer, midi); });
            processed.store (b + 1, std::memory_order_release);
        }
    });

    LiveRunStats stats;
    auto& panel = QuorvixEditorAccess::panel (editor);
    auto& mix = QuorvixEditorAccess::knob (editor, 3).slider;
    juce::Random random (9);
    while (processed.load (std::memory_order_acquire) < numBlocks)
    {
        const bool finishing = processor.analyser.analysisDone.load();
        editor.timerCallback();
        ++stats.ticks;
        if (finishing)
            ++stats.analysesSeen;

        switch (stats.ticks % 50)
        {
            case 0: panel.analyseButton.onClick(); break;
            case 10: mix.setValue (random.nextFloat() * 100.0, juce::sendNotificationSync); break;
            case 20: panel.applyButton.onClick(); break;
            case 30: panel.modeBox.setSelectedId (1 + random.nextInt (4), juce::sendNotificationSync); break;
            case 40: render (editor); break;
            default: break;
        }
        std::this_thread::yield();
    }
    audio.join();
    stats.blocks = numBlocks;
    return stats;
}
} // namespace Quorvix::Testing
