/*
 * Draws the "Before" and "After" spectra on a log-frequency, decibel-level plot. setSpectra copies
 * the two frames in and sets hasData; the timer repaints every 33 ms whether or not new frames
 * came. paint fills the background, lays out the plot with plotBounds, draws the grid, then either
 * a hint or both curves and a legend. The static mapping helpers frequencyToX and decibelsToY are
 * shared by the grid and createSpectrumPath, so labels and curves line up.
 */
#include "ui/SpectrumView.h"

#include "ui/FontShim.h"
#include "ui/Palette.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Quorvix
{
namespace
{
constexpr juce::uint32 plotFill = 0xff111118;
constexpr juce::uint32 plotOutline = 0xff1e1e2a;
constexpr juce::uint32 gridLine = 0xff1a1a24;
constexpr juce::uint32 beforeColour = 0xffa0a0b8;

struct GridMark
{
    float value;
    const char* label;
};
} // namespace

SpectrumView::SpectrumView()
{
    // Repaints on a fixed schedule rather than on each setSpectra call.
    startTimer (33);
}

void SpectrumView::setSpectra (const float* before, const float* after)
{
    // Reads exactly frameSize values from each pointer, so each caller's buffer must hold at least
    // 512 floats.
    std::copy (before, before + frameSize, beforeFrame.begin());
    std::copy (after, after + frameSize, afterFrame.begin());
    hasData = true;
}

void SpectrumView::timerCallback()
{
    repaint();
}

juce::Rectangle<float> SpectrumView::plotBounds (int width, int height) noexcept
{
    // For a 400 × 200 view this gives x 36, y 10, width 356, height 162; a view under 44 px wide
    // or 38 px tall gives a negative size.
    return { 36.0f, 10.0f, (float) width - 44.0f, (float) height - 38.0f };
}

float SpectrumView::frequencyToX (float freq, float lowHz, float highHz, float left, float width) noexcept
{
    const auto lowLog = std::log10 (lowHz);
    // Log scale with frequencies below lowHz held at the left edge. With 20–400 Hz, left 36 and
    // width 356, 100 Hz maps to 36 + 356 × 0.699 / 1.301 ≈ 227.3.
    return left + width * (std::log10 (juce::jmax (freq, lowHz)) - lowLog) / (std::log10 (highHz) - lowLog);
}

float SpectrumView::decibelsToY (float db, float top, float height, float lowDb, float highDb) noexcept
{
    // highDb maps to the top, lowDb to the bottom, and anything outside is held at an edge. With
    // top 10, height 162 and -80 to 0 dB, -40 dB maps to 10 + 162 × 0.5 = 91.
    return top + height * juce::jlimit (0.0f, 1.0f, (db - highDb) / (lowDb - highDb));
}

juce::Path SpectrumView::createSpectrumPath (const float* frame, juce::Rectangle<float> plot,
                                             float lowHz, float highHz)
{
    const auto lowLog = std::log10 ((double) lowHz);
    const auto span = std::log10 ((double) highHz) - lowLog;

    juce::Path path;
    bool started = false;
    for (int i = 0; i < frameSize; ++i)
    {
        // Bin i sits at a log-spaced frequency: i = 0 gives lowHz and i = 511 gives highHz; the
        // range check drops any bin that rounding pushes just outside.
        const auto f = std::pow (10.0, lowLog + ((double) i / (double) (frameSize - 1)) * span);
        if (f < (double) lowHz || f > (double) highHz)
            continue;

        const auto x = frequencyToX ((float) f, lowHz, highHz, plot.getX(), plot.getWidth());
        // A zero magnitude becomes the library's -100 dB floor, which decibelsToY holds at the
        // plot's bottom edge.
        const auto level = juce::Decibels::gainToDecibels (frame[i]);
        const auto y = decibelsToY (level, plot.getY(), plot.getHeight(), bottomDb, topDb);

        // The first bin in range starts the subpath; every later bin extends it.
        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);
        started = true;
    }
    return path;
}

void SpectrumView::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot, float lowHz, float highHz)
{
    static constexpr GridMark frequencies[] = { { 30.0f, "30" }, { 50.0f, "50" }, { 80.0f, "80" },
                                                { 100.0f, "100" }, { 150.0f, "150" }, { 200.0f, "200" },
                                                { 300.0f, "300" }, { 400.0f, "400" } };
    static constexpr GridMark levels[] = { { -60.0f, "-60" }, { -48.0f, "-48" }, { -36.0f, "-36" },
                                           { -24.0f, "-24" }, { -12.0f, "-12" }, { 0.0f, "0" } };

    g.setFont (fontOfHeight (9.0f));

    for (const auto& mark : frequencies)
    {
        // Marks outside the plotted range are skipped, so the same table serves any range.
        if (mark.value < lowHz || mark.value > highHz)
            continue;

        // Truncated to a whole pixel so that the vertical line and its label share one x.
        const auto xi = (int) frequencyToX (mark.value, lowHz, highHz, plot.getX(), plot.getWidth());
        g.setColour (juce::Colour (gridLine));
        // A plot with no height has no line to draw.
        if (plot.getBottom() > plot.getY())
            g.drawVerticalLine (xi, plot.getY(), plot.getBottom());
        g.setColour (juce::Colour (Palette::dimTextColour));
        g.drawText (mark.label, juce::Rectangle<int> (xi - 14, (int) plot.getBottom() + 4, 28, 12),
                    juce::Justification::centred, true);
    }

    for (const auto& mark : levels)
    {
        // Every level here lies inside -80 to 0 dB, so none is clamped to an edge.
        const auto yi = (int) decibelsToY (mark.value, plot.getY(), plot.getHeight(), bottomDb, topDb);
        g.setColour (juce::Colour (gridLine));
        if (plot.getRight() > plot.getX())
            g.drawHorizontalLine (yi, plot.getX(), plot.getRight());
        g.setColour (juce::Colour (Palette::dimTextColour));
        // Right-aligned in the 36 px strip left of the plot, where plotBounds left room.
        g.drawText (mark.label, juce::Rectangle<int> (0, yi - 6, 34, 12),
                    juce::Justification::centredRight, true);
    }
}

void SpectrumView::paint (juce::Graphics& g)
{
    const auto plot = plotBounds (getWidth(), getHeight());

    g.fillAll (juce::Colour (Palette::backgroundColour));
    g.setColour (juce::Colour (plotFill));
    g.fillRect (plot);
    // A view too small for a plot has a negative one, which has no outline.
    if (plot.getWidth() >= 0.0f && plot.getHeight() >= 0.0f)
    {
        g.setColour (juce::Colour (plotOutline));
        g.drawRect (plot, 0.5f);
    }

    // The grid is drawn before the hint or the curves, so they sit over it.
    drawGrid (g, plot, minHz, maxHz);

    if (! hasData)
    {
        g.setFont (fontOfHeight (12.0f));
        g.setColour (juce::Colour (Palette::dimTextColour));
        g.drawText ("Play audio to see spectrum", plot.toNearestInt(), juce::Justification::centred, true);
        return;
    }

    const auto drawCurve = [&g, plot] (const float* frame, juce::Colour fillColour, juce::Colour lineColour,
                                       float thickness)
    {
        const auto curve = createSpectrumPath (frame, plot, minHz, maxHz);
        // Closes the curve down to the plot's bottom corners to make a filled region; this relies
        // on the curve running from left to right.
        auto area = curve;
        area.lineTo (plot.getRight(), plot.getBottom());
        area.lineTo (plot.getX(), plot.getBottom());
        area.closeSubPath();

        g.setColour (fillColour);
        g.fillPath (area);
        g.setColour (lineColour);
        g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    };

    // "Before" is drawn first, so the thicker "After" curve lies on top.
    drawCurve (beforeFrame.data(), juce::Colour (0x18a0a0b8), juce::Colour (beforeColour), 1.2f);
    drawCurve (afterFrame.data(), juce::Colour (0x22d85a30), juce::Colour (Palette::hotColour), 1.8f);

    g.setFont (fontOfHeight (10.0f));
    g.setColour (juce::Colour (beforeColour));
    // The legend swatches and text sit at fixed view coordinates inside the plot's top-left
    // corner.
    g.fillRect (36, 16, 14, 2);
    g.drawText ("Before", juce::Rectangle<int> (54, 10, 60, 14), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (Palette::hotColour));
    g.fillRect (108, 16, 14, 2);
    g.drawText ("After", juce::Rectangle<int> (126, 10, 50, 14), juce::Justification::centredLeft, true);
}
} // namespace Quorvix
