#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Quorvix
{
// Plot of the low end: the latest "Before" and "After" frames (512 linear
// magnitudes at log-spaced frequencies from 20 Hz to 400 Hz) as two filled
// curves over a fixed grid, 0 dB at the top and -80 dB at the bottom. Shows a
// hint until the first pair arrives. Repaints itself every 33 ms.
class SpectrumView : public juce::Component, public juce::Timer
{
public:
    static constexpr int frameSize = 512;
    static constexpr float minHz = 20.0f;
    static constexpr float maxHz = 400.0f;
    static constexpr float topDb = 0.0f;
    static constexpr float bottomDb = -80.0f;

    SpectrumView();

    // Copies both frames; the next timer tick shows them.
    void setSpectra (const float* before, const float* after);

    bool hasSpectra() const noexcept { return hasData; }
    const std::array<float, frameSize>& getBeforeFrame() const noexcept { return beforeFrame; }
    const std::array<float, frameSize>& getAfterFrame() const noexcept { return afterFrame; }

    // The plot rectangle for a view of the given size: 36 px on the left for the
    // level labels, 28 px below for the frequency labels.
    static juce::Rectangle<float> plotBounds (int width, int height) noexcept;

    static float frequencyToX (float freq, float lowHz, float highHz, float left, float width) noexcept;
    static float decibelsToY (float db, float top, float height, float lowDb, float highDb) noexcept;
    static juce::Path createSpectrumPath (const float* frame, juce::Rectangle<float> plot,
                                          float lowHz, float highHz);

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    static void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot, float lowHz, float highHz);

    std::array<float, frameSize> beforeFrame {};
    std::array<float, frameSize> afterFrame {};
    bool hasData = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
} // namespace Quorvix
