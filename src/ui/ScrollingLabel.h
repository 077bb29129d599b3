#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quorvix
{
// One line of text. A line that fits stands still, left-aligned; a longer one
// waits 90 ticks at its start, slides left by 0.9 px every 16 ms tick until it
// has left the view and 40 px more, then starts over.
class ScrollingLabel : public juce::Component, public juce::Timer
{
public:
    static constexpr int pauseLength = 90;
    static constexpr float stepPixels = 0.9f;
    static constexpr float wrapGap = 40.0f;

    ScrollingLabel();

    void setText (const juce::String& newText);
    void setFont (const juce::Font& newFont);
    void setLineColour (juce::Colour newColour);

    const juce::String& getText() const noexcept { return text; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Colour getLineColour() const noexcept { return lineColour; }
    float getScrollOffset() const noexcept { return scrollOffset; }
    int getPauseTicks() const noexcept { return pauseTicks; }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Font font;
    juce::Colour lineColour { 0xffaaaacc };
    float scrollOffset = 0.0f;
    int pauseTicks = pauseLength;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollingLabel)
};
} // namespace Quorvix
