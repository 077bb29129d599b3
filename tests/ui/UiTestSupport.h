/*
 * Provides shared tools for the editor and view tests. QuorvixEditorAccess hands out references to
 * the editor's members so tests can drive and inspect them. openEditor builds an editor whose
 * deleter tells the processor before deleting it, as a host does. render, pixelIs, countPixels and
 * countColour take a headless snapshot of a component and check its pixels with a per-channel
 * tolerance. AudioFeeder prepares the processor in its constructor and then pushes continuous
 * synthetic stereo blocks through processBlock, optionally until the analyser's done flag is set.
 */
#pragma once

// Shared helpers of the editor and view tests: reach into the editor, render
// components headless and look at the pixels, and feed a processor with audio.

#include "core/QuorvixProcessor.h"
#include "ui/QuorvixEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

struct QuorvixEditorAccess
{
    static Quorvix::AnalysisPanel& panel (QuorvixEditor& e) { return e.analysisPanel; }
    static AnalysisProgressBar& progressBar (QuorvixEditor& e) { return e.progressBar; }
    static Quorvix::SpectrumView& spectrumView (QuorvixEditor& e) { return e.spectrumView; }
    static LabelledKnob& knob (QuorvixEditor& e, int index)
    {
        // Index order is mud, tightness, focus, mix, output, so index 3 is the mix knob. Any index
        // outside 0–4 reads outside the array.
        LabelledKnob* knobs[] = { &e.mudKnob, &e.tightnessKnob, &e.focusKnob, &e.mixKnob, &e.outputKnob };
        return *knobs[index];
    }
    static juce::Rectangle<int> spectrumArea (const QuorvixEditor& e) { return e.spectrumArea; }
    static juce::Rectangle<int> plotArea (const QuorvixEditor& e) { return e.plotArea; }
    static juce::Rectangle<int> panelArea (const QuorvixEditor& e) { return e.panelArea; }
    static juce::Rectangle<int> knobArea (const QuorvixEditor& e) { return e.knobArea; }
    static juce::Rectangle<int> knobCell (const QuorvixEditor& e, int i) { return e.knobCells[(size_t) i]; }
};

namespace Quorvix::Testing
{
// An editor made by hand is deleted the way a host deletes it.
struct EditorDeleter
{
    QuorvixProcessor* processor;
    void operator() (QuorvixEditor* editor) const
    {
        // The processor is told before the editor is deleted. The processor must outlive every
        // editor made by openEditor.
        processor->editorBeingDeleted (editor);
        delete editor;
    }
};

using EditorPtr = std::unique_ptr<QuorvixEditor, EditorDeleter>;

inline EditorPtr openEditor (QuorvixProcessor& processor)
{
    return EditorPtr (new QuorvixEditor (processor), EditorDeleter { &processor });
}

inline juce::Image render (juce::Component& c)
{
    // A snapshot at scale 1.0 of the whole component and its children, so image pixels match
    // component coordinates one to one.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 expected,
                                           int tolerance = 0)
{
    const auto actual = image.getPixelAt (x, y);
    const auto wanted = juce::Colour (expected);
    // The tolerance applies to each channel separately, alpha included. For example, tolerance 2
    // accepts a red of 0xe2 for an expected 0xe0.
    const auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    if (diff (actual.getRed(), wanted.getRed()) <= tolerance && diff (actual.getGreen(), wanted.getGreen()) <= tolerance
        && diff (actual.getBlue(), wanted.getBlue()) <= tolerance
        && diff (actual.getAlpha(), wanted.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toDisplayString (true).toStdString() << ", expected 0x"
                                         << wanted.toDisplayString (true).toStdString();
}

// Number of pixels in the area that satisfy the predicate.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    // Clipping the area to the image means any part of an area that reaches past the edge is
    // ignored rather than read.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb, int tolerance = 0)
{
    const auto wanted = juce::Colour (argb);
    return countPixels (image, area, [wanted, tolerance] (juce::Colour c)
    {
        // Alpha is not compared here, unlike in pixelIs.
        return std::abs ((int) c.getRed() - (int) wanted.getRed()) <= tolerance
            && std::abs ((int) c.getGreen() - (int) wanted.getGreen()) <= tolerance
            && std::abs ((int) c.getBlue() - (int) wanted.getBlue()) <= tolerance;
    });
}

// A bass-heavy stereo mix (60 Hz and 220 Hz tones over noise) that the capture
// accepts as loud and varied.
class AudioFeeder
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit AudioFeeder (QuorvixProcessor& p) : processor (p)
    {
        // Two inputs and two outputs at 48 kHz with 512-sample blocks are set before
        // prepareToPlay.
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void feed (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // Time comes from the running sample position, so the 60 Hz and 220 Hz tones
                // continue smoothly across blocks and across calls.
                const auto t = (double) (position + i) / sampleRate;
                const auto s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * t)
                             + 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                             + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            position += blockSize;
            processor.processBlock (buffer, midi);
        }
    }

    // Feeds blocks until the capture reports done; false if it never does.
    bool feedUntilDone (double maxSeconds = 9.0)
    {
        // By default, 9 s × 48000 / 512 = 843.75, truncated to 843 blocks.
        const auto maxBlocks = (int) (maxSeconds * sampleRate / blockSize);
        for (int b = 0; b < maxBlocks; ++b)
        {
            // The flag is checked before each block, so a capture that is already done returns
            // true without feeding anything.
            if (processor.analyser.analysisDone.load())
                return true;
            feed (1);
        }
        // One last check covers a capture that finished on the final block.
        return processor.analyser.analysisDone.load();
    }

private:
    QuorvixProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 11 };
    juce::int64 position = 0;
};
} // namespace Quorvix::Testing
