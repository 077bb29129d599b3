/*
 * Runs a three-state strip (idle, running, done) driven by its owner. start resets to running and
 * starts a 33 ms timer; setProgress and markDone are ignored unless the state is running. The
 * timer acts only in the done state, where it counts down the hold, then returns to idle and stops
 * itself. paint picks one of three looks from the state.
 */
#include "ui/AnalysisProgressBar.h"

#include "ui/FontShim.h"
#include "ui/Palette.h"

using namespace Quorvix;

void AnalysisProgressBar::start()
{
    state = running;
    progress = 0.0f;
    holdTicks = 0;
    // While running, the timer ticks but does nothing; it exists only to count down the done hold.
    // Calling start mid-run restarts from zero.
    startTimer (33);
    repaint();
}

void AnalysisProgressBar::setProgress (float p)
{
    if (state != running)
        return;

    // Clamped so the fill never exceeds the track; for example 1.3 is drawn as 100%.
    progress = juce::jlimit (0.0f, 1.0f, p);
    repaint();
}

void AnalysisProgressBar::markDone()
{
    if (state != running)
        return;

    progress = 1.0f;
    state = done;
    holdTicks = doneHoldTicks;
    repaint();
}

void AnalysisProgressBar::timerCallback()
{
    if (state != done)
        return;

    // Pre-decrement: starting from 24, ticks 1 to 23 only repaint and the 24th returns to idle, so
    // "Done" shows for about 0.8 s.
    if (--holdTicks > 0)
    {
        repaint();
        return;
    }

    state = idle;
    progress = 0.0f;
    stopTimer();
    repaint();
}

void AnalysisProgressBar::paint (juce::Graphics& g)
{
    // jmax keeps the inner rectangle from going negative when the component is under 4 px.
    const auto w = (float) juce::jmax (getWidth() - 4, 0);
    const auto h = (float) juce::jmax (getHeight() - 4, 0);
    const juce::Rectangle<float> inner (2.0f, 2.0f, w, h);

    g.setColour (juce::Colour (Palette::wellColour));
    g.fillRoundedRectangle (inner, 4.0f);
    g.setColour (juce::Colour (Palette::outlineColour));
    g.drawRoundedRectangle (inner, 4.0f, 0.5f);

    auto caption = [&g, inner] (const juce::String& text, juce::uint32 colour, float height)
    {
        g.setColour (juce::Colour (colour));
        g.setFont (fontOfHeight (height));
        g.drawText (text, inner, juce::Justification::centred, true);
    };

    if (state == running)
    {
        // The fill rises from the bottom: with h = 20 and progress 0.25 it is 5 px tall, starting
        // at y = 17.
        const auto fillHeight = h * progress;
        g.setColour (juce::Colour (Palette::deepAccentColour));
        g.fillRoundedRectangle (2.0f, 2.0f + h - fillHeight, w, fillHeight, 3.0f);
        g.setColour (juce::Colour (Palette::hotColour));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
        caption (juce::String (juce::roundToInt (progress * 100.0f)) + "%", Palette::lightAccentColour, 10.0f);
    }
    else if (state == done)
    {
        g.setColour (juce::Colour (0xff1a100a));
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (juce::Colour (Palette::hotColour));
        g.drawRoundedRectangle (inner, 4.0f, 1.5f);
        caption ("Done", Palette::lightAccentColour, 10.0f);
    }
    else
    {
        caption ("Ready", 0xff444450, 9.5f);
    }
}
