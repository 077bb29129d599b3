// The small views' own state machines: meter peak hold, marquee, progress strip
// and the fading banner.
#include "UiTestSupport.h"

#include "ui/AnalysisPanel.h"
#include "ui/AnalysisProgressBar.h"
#include "ui/LowEndMeter.h"
#include "ui/ScrollingLabel.h"

using namespace Quorvix;
using namespace Quorvix::Testing;

//==============================================================================
TEST (LowEndMeter, ClampsItsLevelToTheDisplayedRange)
{
    // A new meter starts at the bottom of its range, -60 dB, for both the level and the peak, with
    // no hold ticks pending.
    LowEndMeter meter ("Sub");
    EXPECT_EQ (meter.getLevelDb(), -60.0f);
    EXPECT_EQ (meter.getPeakDb(), -60.0f);
    EXPECT_EQ (meter.getHoldTicks(), 0);

    // Each pair is (value passed, value read back): -80 lies below the floor and reads -60, +3
    // lies above the ceiling and reads 0, a value inside the range passes unchanged, and the floor
    // itself is kept.
    const std::pair<float, float> cases[] = { { -80.0f, -60.0f }, { 3.0f, 0.0f }, { -12.5f, -12.5f }, { -60.0f, -60.0f } };
    for (const auto& [in, shown] : cases)
    {
        meter.setLevel (in);
        EXPECT_EQ (meter.getLevelDb(), shown) << "setLevel " << in;
    }
}

TEST (LowEndMeter, PeakHoldsSixtyTicksThenFallsHalfADecibelPerTick)
{
    LowEndMeter meter ("Sub");
    // setLevel does not move the peak by itself; the tick that follows takes -10 as the new peak
    // and loads a 60-tick hold.
    meter.setLevel (-10.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getPeakDb(), -10.0f);
    EXPECT_EQ (meter.getHoldTicks(), 60);

    meter.setLevel (-40.0f);
    // Sixty ticks with the level down at -40 use up the hold, and the marker stays where it was
    // the whole time.
    for (int i = 0; i < 60; ++i)
        meter.timerCallback();
    EXPECT_EQ (meter.getPeakDb(), -10.0f) << "held for 60 ticks";

    // The 61st tick starts the fall, at 0.5 dB per tick: -10 becomes -10.5, then -11.
    meter.timerCallback();
    EXPECT_EQ (meter.getPeakDb(), -10.5f);
    meter.timerCallback();
    EXPECT_EQ (meter.getPeakDb(), -11.0f);

    // A level above the falling marker lifts it at once and restarts the hold.
    meter.setLevel (-5.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getPeakDb(), -5.0f);
    EXPECT_EQ (meter.getHoldTicks(), 60);

    // The marker meets a lower level again, never goes below -60.
    meter.setLevel (-60.0f);
    // From -5 the marker needs its 60 hold ticks plus (60 - 5) / 0.5 = 110 falling ticks to reach
    // -60, so 260 ticks run well past that and show that it rests at the floor.
    for (int i = 0; i < 60 + 200; ++i)
        meter.timerCallback();
    EXPECT_EQ (meter.getPeakDb(), -60.0f);
}

TEST (LowEndMeter, BarColourChangesStrictlyAboveItsBoundaries)
{
    struct Case
    {
        float db;
        juce::uint32 colour;
    };
    // Each case sits on a boundary at -15 or -33 dB or just above it. Only a level strictly above
    // a boundary takes the next colour, so -15 and -32.9 share a colour, and so do -14.9 and 0.
    const Case cases[] = { { -15.0f, 0xffb04820 }, { -14.9f, 0xffd85a30 }, { -33.0f, 0xff804030 },
                           { -32.9f, 0xffb04820 }, { 0.0f, 0xffd85a30 } };

    LowEndMeter meter ("Mud");
    // Every case samples the same pixel, so even the lowest level here must fill the bar at least
    // as far as x 60.
    meter.setSize (300, 17); // track 200 px wide
    for (const auto& c : cases)
    {
        meter.setLevel (c.db);
        const auto image = render (meter);
        EXPECT_TRUE (pixelIs (image, 60, 8, c.colour)) << c.db << " dB";
    }

    // An empty meter shows only its track there.
    meter.setLevel (-60.0f);
    // At the floor no bar is drawn, so the sampled pixel shows the bare track.
    EXPECT_TRUE (pixelIs (render (meter), 60, 8, 0xff060608));
}

TEST (LowEndMeter, NarrowMeterNeverDrawsABar)
{
    LowEndMeter meter ("Sub");
    meter.setSize (101, 17);
    meter.setLevel (0.0f);
    meter.timerCallback();
    const auto image = render (meter);
    // The tick sets a peak marker at 0 dB. The counted strip is one column just left of that
    // marker, so any pixel of the loudest bar colour found there could only come from a bar.
    EXPECT_EQ (countColour (image, { 50, 2, 1, 13 }, 0xffd85a30, 40), 0) << "the peak marker stands at x 51";
}

//==============================================================================
namespace
{
// Scans columns from the right and returns the first column holding any pixel with alpha above 60,
// or -1 if no such pixel exists. The tests use it to find where drawn text ends.
int rightmostInkColumn (const juce::Image& image)
{
    for (int x = image.getWidth() - 1; x >= 0; --x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
                return x;
    return -1;
}
} // namespace

TEST (ScrollingLabel, LongTextPausesScrollsAndWrapsAfterFortyPixels)
{
    ScrollingLabel label;
    label.setSize (60, 17);
    label.setText ("A detail line that is far too long for this label");
    // The measured width of the string sets the point where the text wraps. The assert stops the
    // test if the text would fit, because fitting text never scrolls.
    const auto textWidth = label.getFont().getStringWidthFloat (label.getText());
    ASSERT_GT (textWidth, 60.0f);

    // The first 90 ticks only count the pause down to zero and leave the offset where it is.
    for (int i = 0; i < 90; ++i)
        label.timerCallback();
    EXPECT_EQ (label.getScrollOffset(), 0.0f) << "waits 90 ticks";
    EXPECT_EQ (label.getPauseTicks(), 0);

    // The first tick after the pause moves the text by 0.9 px.
    label.timerCallback();
    EXPECT_FLOAT_EQ (label.getScrollOffset(), 0.9f);

    float highest = 0.0f;
    int ticks = 1;
    // Steps until the offset wraps back to 0 and remembers the last non-zero offset. The cap of
    // 10000 ends the loop if the text never wraps.
    while (label.getScrollOffset() > 0.0f && ticks < 10000)
    {
        highest = label.getScrollOffset();
        label.timerCallback();
        ++ticks;
    }
    // The wrap comes on the first step past the text width plus a 40 px gap. For example, a 300 px
    // text wraps after about 340 / 0.9 ≈ 378 moving ticks, and that count includes the tick that
    // wraps.
    EXPECT_LE (highest, textWidth + 40.0f) << "the last offset before the wrap";
    EXPECT_GT (highest + 0.9f, textWidth + 40.0f);
    EXPECT_NEAR ((float) ticks, (textWidth + 40.0f) / 0.9f, 1.5f);
    // Wrapping loads the full 90-tick pause again.
    EXPECT_EQ (label.getPauseTicks(), 90);
}

TEST (ScrollingLabel, OnlyADifferentTextRestartsTheCycle)
{
    ScrollingLabel label;
    label.setSize (60, 17);
    const juce::String text ("Another line that will not fit into sixty pixels");
    label.setText (text);
    for (int i = 0; i < 100; ++i)
        label.timerCallback();
    const auto offset = label.getScrollOffset();
    ASSERT_GT (offset, 0.0f);

    // An equal string built as a separate object keeps the offset, which shows that texts are
    // compared by content.
    label.setText (juce::String (text)); // equal content, other object
    EXPECT_EQ (label.getScrollOffset(), offset);

    // Any change of content puts the offset back to 0 and reloads the pause.
    label.setText (text + ".");
    EXPECT_EQ (label.getScrollOffset(), 0.0f);
    EXPECT_EQ (label.getPauseTicks(), 90);
}

TEST (ScrollingLabel, FittingTextStandsStillButTrailingBlanksCount)
{
    ScrollingLabel label;
    label.setSize (100, 17);

    label.setText ("Short");
    for (int i = 0; i < 200; ++i)
        label.timerCallback();
    EXPECT_EQ (label.getPauseTicks(), 90) << "a fitting text is not even counted down";
    EXPECT_EQ (label.getScrollOffset(), 0.0f);

    // Sixty trailing blanks push the measured width past 100 px. The text now counts as too long,
    // so the pause starts counting down even though nothing visible extends past the edge.
    label.setText ("Short" + juce::String::repeatedString (" ", 60));
    label.timerCallback();
    EXPECT_EQ (label.getPauseTicks(), 89);

    // Empty text: nothing to draw, nothing moves.
    label.setText ({});
    for (int i = 0; i < 200; ++i)
        label.timerCallback();
    EXPECT_EQ (label.getScrollOffset(), 0.0f);
    // A result of -1 means that no column holds ink.
    EXPECT_EQ (rightmostInkColumn (render (label)), -1);
}

TEST (ScrollingLabel, PaintMovesTheLineByTheRoundedOffset)
{
    ScrollingLabel label;
    label.setSize (100, 17);
    // One visible glyph followed by blanks is long enough to scroll, and all its ink sits at the
    // left, so the rightmost ink column follows that glyph.
    label.setText ("W" + juce::String::repeatedString (" ", 60));

    const auto before = rightmostInkColumn (render (label));
    ASSERT_GT (before, 2);

    for (int i = 0; i < 90 + 10; ++i)
        label.timerCallback();
    // 90 pause ticks and then 10 moving ticks of 0.9 px give an offset of 9.0.
    ASSERT_NEAR (label.getScrollOffset(), 9.0f, 1.0e-4f);
    // Painting shifts the line by the rounded offset, here 9 px, so the ink ends exactly 9 columns
    // further left.
    EXPECT_EQ (rightmostInkColumn (render (label)), before - 9);
}

//==============================================================================
TEST (AnalysisProgressBar, FollowsStartProgressDoneAndHold)
{
    AnalysisProgressBar bar;
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::idle);

    // Nothing happens outside a run: an analysis that finished without "Analyse".
    bar.setProgress (0.5f);
    bar.markDone();
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::idle);
    EXPECT_EQ (bar.getProgress(), 0.0f);
    EXPECT_FALSE (bar.isTimerRunning());

    bar.start();
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::running);
    EXPECT_TRUE (bar.isTimerRunning());

    // Progress is clamped to the range 0 to 1.
    const std::pair<float, float> clamps[] = { { -0.5f, 0.0f }, { 1.7f, 1.0f }, { 0.42f, 0.42f } };
    for (const auto& [in, shown] : clamps)
    {
        bar.setProgress (in);
        EXPECT_EQ (bar.getProgress(), shown) << in;
    }

    bar.timerCallback(); // running ticks change nothing
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::running);
    EXPECT_EQ (bar.getProgress(), 0.42f);

    bar.markDone();
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::done);
    EXPECT_EQ (bar.getProgress(), 1.0f);
    // markDone fills the bar to 1 and loads 24 hold ticks.
    EXPECT_EQ (bar.getHoldTicks(), 24);

    // 23 ticks leave the bar in the done state. The 24th tick returns it to idle, clears the
    // progress and stops the timer.
    for (int i = 0; i < 23; ++i)
        bar.timerCallback();
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::done);
    bar.timerCallback();
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::idle);
    EXPECT_EQ (bar.getProgress(), 0.0f);
    EXPECT_FALSE (bar.isTimerRunning());
}

TEST (AnalysisProgressBar, StartDuringTheDoneHoldRestartsAtZero)
{
    AnalysisProgressBar bar;
    bar.start();
    bar.markDone();
    bar.timerCallback();
    // Calling start while the done hold is still running drops the hold that remains and starts
    // again from empty progress.
    bar.start();
    EXPECT_EQ (bar.getState(), AnalysisProgressBar::running);
    EXPECT_EQ (bar.getProgress(), 0.0f);
    EXPECT_EQ (bar.getHoldTicks(), 0);
}

TEST (AnalysisProgressBar, PaintsFillFromTheBottomAndTheDoneState)
{
    AnalysisProgressBar bar;
    bar.setSize (100, 44); // inner rectangle (2, 2, 96, 40)

    auto image = render (bar);
    // When idle, even a pixel near the bottom shows only the empty well.
    EXPECT_TRUE (pixelIs (image, 50, 38, 0xff0a0a0e)) << "idle: bare well";

    bar.start();
    bar.setProgress (0.5f);
    image = render (bar);
    // The fill grows from the bottom. The inner rectangle covers rows 2 to 41, so half progress
    // fills rows 22 to 41: y 38 is filled and y 8 is still empty.
    EXPECT_TRUE (pixelIs (image, 10, 38, 0xff993c1d)) << "lower half filled";
    EXPECT_TRUE (pixelIs (image, 10, 8, 0xff0a0a0e)) << "upper half empty";

    bar.markDone();
    image = render (bar);
    // In the done state the upper area is painted too, in a colour that differs from the empty
    // well.
    EXPECT_TRUE (pixelIs (image, 10, 8, 0xff1a100a));

    // Degenerate sizes draw without complaint.
    bar.setSize (4, 3);
    // Only checks that rendering at a size smaller than the border completes.
    render (bar);
}

//==============================================================================
namespace
{
// A global clock that the banners read through setClock. Its value carries over from test to test,
// so each test sets it before calling show.
juce::int64 fakeNow = 0;
juce::int64 fakeClock() { return fakeNow; }
} // namespace

TEST (ResultBanner, OpaqueForSixSecondsThenFadesOutAndHides)
{
    // Alpha stays 1 until 6000 ms after show, and also for a negative elapsed time. It then falls
    // linearly to 0 at 7200 ms, so 6600 ms is halfway at 0.5, and it stays at 0 after that.
    const std::pair<juce::int64, float> alphas[] = { { -500, 1.0f }, { 0, 1.0f },     { 6000, 1.0f },
                                                     { 6600, 0.5f }, { 7200, 0.0f }, { 9000, 0.0f } };
    for (const auto& [elapsed, alpha] : alphas)
        EXPECT_FLOAT_EQ (AnalysisPanel::ResultBanner::alphaAt (elapsed), alpha) << elapsed << " ms";

    AnalysisPanel::ResultBanner banner;
    banner.setClock (fakeClock);
    banner.setSize (300, 34);
    // A new banner starts hidden and lets every click pass through, both for itself and for its
    // children.
    EXPECT_FALSE (banner.isVisible());
    bool interceptsSelf = true, interceptsChildren = true;
    banner.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);

    fakeNow = 1000;
    banner.show ("Applied.");
    EXPECT_TRUE (banner.isVisible());
    EXPECT_TRUE (banner.isTimerRunning());
    EXPECT_EQ (banner.getMessage(), "Applied.");

    // Background alpha between the bar and the text.
    const auto alphaAtPixel = [&banner] { return (int) render (banner).getPixelAt (8, 2).getAlpha(); };
    fakeNow = 1000 + 6000;
    EXPECT_EQ (alphaAtPixel(), 255);
    fakeNow = 1000 + 6600;
    // An alpha of 0.5 lands on 127 or 128 after rounding, hence the tolerance of 1.
    EXPECT_NEAR (alphaAtPixel(), 128, 1);
    fakeNow = 1000 + 7200;
    EXPECT_EQ (alphaAtPixel(), 0);

    banner.timerCallback(); // 7200 ms: still shown, just repainted
    EXPECT_TRUE (banner.isVisible());
    // One millisecond past the end of the fade, the tick hides the banner, clears the message and
    // stops the timer. Hiding therefore needs an elapsed time strictly above 7200 ms.
    fakeNow = 1000 + 7201;
    banner.timerCallback();
    EXPECT_FALSE (banner.isVisible());
    EXPECT_TRUE (banner.getMessage().isEmpty());
    EXPECT_FALSE (banner.isTimerRunning());
}

TEST (ResultBanner, ShowingAgainRestartsTheOpaqueTime)
{
    AnalysisPanel::ResultBanner banner;
    banner.setClock (fakeClock);
    banner.setSize (300, 34);

    fakeNow = 50000;
    banner.show ("First");
    fakeNow = 50000 + 6500;
    banner.show ("Second");
    EXPECT_EQ (banner.getMessage(), "Second");
    // Showing again records the new start time, 50000 + 6500 = 56500.
    EXPECT_EQ (banner.getShownAtMs(), 56500);

    // This moment is 6000 ms after the second show, so the banner is still opaque. Measured from
    // the first show, it would already have faded out.
    fakeNow = 50000 + 12500;
    EXPECT_EQ (render (banner).getPixelAt (8, 2).getAlpha(), 255);
    banner.timerCallback();
    EXPECT_TRUE (banner.isVisible());
}

TEST (ResultBanner, EmptyMessageShowsNothingAndStillExpires)
{
    AnalysisPanel::ResultBanner banner;
    banner.setClock (fakeClock);
    banner.setSize (300, 34);

    fakeNow = 0;
    banner.show ({});
    EXPECT_TRUE (banner.isVisible());
    // With an empty message the banner counts as visible but paints nothing at all, not even its
    // background.
    EXPECT_EQ (countPixels (render (banner), { 0, 0, 300, 34 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);

    // 7300 ms lies past the end of the fade, so this tick hides the banner.
    fakeNow = 7300;
    banner.timerCallback();
    EXPECT_FALSE (banner.isVisible());

    // A banner too small for text still draws its background and bar.
    banner.setSize (20, 8);
    banner.show ("Tiny");
    // At 20 by 8 px the pixel at x 1 must still show the bar colour, within a tolerance of 2.
    EXPECT_TRUE (pixelIs (render (banner), 1, 4, 0xffe0623a, 2));
}
