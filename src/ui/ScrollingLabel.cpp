/*
 * Draws one line of text that either stays still or, when too wide, scrolls left on a 16 ms timer.
 * setText resets the scroll offset and the start pause. timerCallback advances the offset and
 * wraps it, and paint draws the text shifted by that offset inside a clip with a 2 px left inset.
 */
#include "ui/ScrollingLabel.h"

#include "ui/FontShim.h"

namespace Quorvix
{
ScrollingLabel::ScrollingLabel()
    : font (fontOfHeight (12.0f))
{
    // The timer runs for the component's whole life; ticks return early while the text fits.
    startTimer (16);
}

void ScrollingLabel::setText (const juce::String& newText)
{
    // Setting the same text again keeps the current scroll position instead of restarting it.
    if (newText == text)
        return;

    text = newText;
    scrollOffset = 0.0f;
    pauseTicks = pauseLength;
    repaint();
}

void ScrollingLabel::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void ScrollingLabel::setLineColour (juce::Colour newColour)
{
    lineColour = newColour;
    repaint();
}

void ScrollingLabel::timerCallback()
{
    const auto textWidth = stringWidth (font, text);
    // Text that fits is never advanced, so its offset stays 0.
    if ((float) getWidth() >= textWidth)
        return;

    if (pauseTicks > 0)
    {
        --pauseTicks;
        return;
    }

    scrollOffset += stepPixels;
    // Wraps once the text has moved past its own width plus the gap; then it starts from the
    // beginning and pauses again.
    if (scrollOffset > textWidth + wrapGap)
    {
        scrollOffset = 0.0f;
        pauseTicks = pauseLength;
    }
    repaint();
}

void ScrollingLabel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto textWidth = stringWidth (font, text);

    g.setFont (font);
    g.setColour (lineColour);

    // Fitting text is drawn in the area right of the same 2 px inset that the scrolling branch
    // clips to.
    if (textWidth <= (float) (width - 2))
    {
        g.drawText (text, juce::Rectangle<int> (2, 0, width - 2, height),
                    juce::Justification::centredLeft, false);
        return;
    }

    g.reduceClipRegion (2, 0, juce::jmax (width - 2, 0), height);
    if (text.isNotEmpty())
    {
        const auto x = juce::roundToInt (-scrollOffset) + 2;
        // Puts the baseline half the ascent below the vertical middle, which roughly centres the
        // letters.
        const auto baseline = height / 2 + juce::roundToInt (font.getAscent() * 0.5f);
        g.drawSingleLineText (text, x, baseline, juce::Justification::left);
    }
}
} // namespace Quorvix
