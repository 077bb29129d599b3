/*
 * Keeps a clamped level and a peak that the meter's own 33 ms timer ages. After each new high the
 * peak holds for peakHoldTicks, then falls by peakFallPerTick per tick until it reaches the floor
 * or the level pushes it up again. paint maps both onto a -60..0 dB track between a 50 px name
 * column and a 50 px value column.
 */
#include "ui/LowEndMeter.h"

#include "ui/FontShim.h"
#include "ui/Palette.h"

namespace Quorvix
{
LowEndMeter::LowEndMeter (juce::String meterName)
    : name (std::move (meterName))
{
    startTimer (33);
}

void LowEndMeter::setLevel (float db)
{
    // Clamping keeps the fill fraction in paint within 0..1; input above 0 dB shows as 0.
    levelDb = juce::jlimit (floorDb, 0.0f, db);
}

void LowEndMeter::timerCallback()
{
    // 60 ticks of 33 ms is about 2 s of hold. The fall is then 0.5 dB per tick, so a peak at -10
    // dB takes 100 ticks (about 3.3 s) to reach -60.
    if (holdTicks > 0)
        --holdTicks;
    else
        peakDb = juce::jmax (floorDb, peakDb - peakFallPerTick);

    // Checked after ageing, and strictly greater: only a level above the decayed peak restarts the
    // hold.
    if (levelDb > peakDb)
    {
        peakDb = levelDb;
        holdTicks = peakHoldTicks;
    }

    repaint();
}

juce::Colour LowEndMeter::barColour (float fraction) noexcept
{
    // In dB the thresholds are -15 (fraction 0.75) and -33 (fraction 0.45).
    if (fraction > 0.75f)
        return juce::Colour (Palette::hotColour);
    if (fraction > 0.45f)
        return juce::Colour (0xffb04820);
    return juce::Colour (0xff804030);
}

void LowEndMeter::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto trackW = (float) width - 100.0f;
    const auto trackH = (float) height - 4.0f;
    const auto fraction = (levelDb + 60.0f) / 60.0f;
    const auto font = fontOfHeight (11.5f);

    g.setColour (juce::Colour (Palette::textColour));
    g.setFont (font);
    g.drawText (name, juce::Rectangle<float> (0.0f, 0.0f, 50.0f, (float) height),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (Palette::insetColour));
    g.fillRoundedRectangle (50.0f, 2.0f, trackW, trackH, 2.0f);

    const auto barW = trackW * fraction;
    if (barW > 1.0f)
    {
        g.setColour (barColour (fraction));
        g.fillRoundedRectangle (50.0f, 2.0f, barW, trackH, 2.0f);
    }

    // The peak marker uses the same dB-to-x mapping as the bar.
    if (trackH > 0.0f)
    {
        const auto x = juce::roundToInt (50.0f + trackW * (peakDb + 60.0f) / 60.0f);
        g.setColour (juce::Colour (0xccd85a30));
        g.drawVerticalLine (x, 2.0f, 2.0f + trackH);
    }

    g.setColour (juce::Colour (Palette::textColour));
    g.setFont (font);
    // Truncated to a whole pixel so the value column starts at the track's right end.
    const auto valueLeft = (float) (int) (trackW + 50.0f);
    g.drawText (juce::String (levelDb, 1) + " dB",
                juce::Rectangle<float> (valueLeft, 0.0f, 50.0f, (float) height),
                juce::Justification::centredRight, true);
}
} // namespace Quorvix
