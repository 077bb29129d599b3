// The spectrum view: axis mapping, curve building and the rendered plot.
#include "UiTestSupport.h"

#include "ui/SpectrumView.h"

#include <vector>

using namespace Quorvix;
using namespace Quorvix::Testing;

namespace
{
// A view of 522 x 310 (the editor's size for it) has the plot (36, 10, 478, 272).
constexpr int viewW = 522, viewH = 310;
// Computed once, from the same static function the view uses. With a 522 x 310 view this leaves
// margins of 36 left, 8 right, 10 top and 28 bottom.
const auto plot = SpectrumView::plotBounds (viewW, viewH);

int frequencyColumn (float hz)
{
    // Uses the view's own 20–400 Hz mapping and truncates to a whole pixel column.
    return (int) SpectrumView::frequencyToX (hz, 20.0f, 400.0f, plot.getX(), plot.getWidth());
}

int levelRow (float db)
{
    // Maps levels between -80 dB and 0 dB onto the plot's height and truncates to a whole row.
    return (int) SpectrumView::decibelsToY (db, plot.getY(), plot.getHeight(), -80.0f, 0.0f);
}

std::vector<float> flatFrame (float magnitude)
{
    // A frame of frameSize identical bins, so the curve should be a flat line.
    return std::vector<float> (SpectrumView::frameSize, magnitude);
}

bool isHot (juce::Colour c)
{
    // A red-dominant colour test, used to detect curve pixels without matching one exact colour.
    return c.getRed() > 0xa0 && c.getGreen() < 0x70 && c.getBlue() < 0x50;
}
} // namespace

TEST (SpectrumView, MapsFrequenciesAndLevelsOntoThePlot)
{
    EXPECT_EQ (plot, juce::Rectangle<float> (36.0f, 10.0f, 478.0f, 272.0f));

    // 89.4427 Hz is the geometric mean of 20 Hz and 400 Hz. It lands halfway across, at 36 + 478 /
    // 2 = 275, so the axis is logarithmic. 10 Hz clamps to the left edge.
    const std::pair<float, float> columns[] = {
        { 20.0f, 36.0f }, { 10.0f, 36.0f }, { 400.0f, 514.0f }, { 89.4427f, 275.0f },
    };
    for (const auto& [hz, x] : columns)
        EXPECT_NEAR (SpectrumView::frequencyToX (hz, 20.0f, 400.0f, 36.0f, 478.0f), x, 0.01f) << hz << " Hz";
    // Frequencies above 400 Hz are not clamped and map past the right edge at 514.
    EXPECT_GT (SpectrumView::frequencyToX (800.0f, 20.0f, 400.0f, 36.0f, 478.0f), 514.0f) << "no upper clamp";

    // Levels are clamped to the 0 to -80 dB range. -60 dB is 60 / 80 = 0.75 of the way down: 10 +
    // 272 × 0.75 = 214.
    const std::pair<float, float> rows[] = {
        { 0.0f, 10.0f }, { 6.0f, 10.0f }, { -60.0f, 214.0f }, { -80.0f, 282.0f }, { -120.0f, 282.0f },
    };
    for (const auto& [db, y] : rows)
        EXPECT_FLOAT_EQ (SpectrumView::decibelsToY (db, 10.0f, 272.0f, -80.0f, 0.0f), y) << db << " dB";
}

TEST (SpectrumView, CurveSitsOnTheLevelOfItsMagnitudes)
{
    struct Case
    {
        float magnitude;
        float y;
    };
    // 0.001 is -60 dB, which lands at row 214. Zero and negative magnitudes land on the bottom
    // edge, 282. Magnitudes above 1 clamp to the top edge, 10.
    const Case cases[] = { { 0.0f, 282.0f }, { -1.0f, 282.0f }, { 1.0f, 10.0f }, { 4.0f, 10.0f }, { 0.001f, 214.0f } };
    for (const auto& c : cases)
    {
        const auto frame = flatFrame (c.magnitude);
        const auto bounds = SpectrumView::createSpectrumPath (frame.data(), plot, 20.0f, 400.0f).getBounds();
        EXPECT_NEAR (bounds.getY(), c.y, 0.01f) << c.magnitude;
        // A height of zero means the path is a horizontal line.
        EXPECT_NEAR (bounds.getHeight(), 0.0f, 0.01f) << c.magnitude;
        EXPECT_GE (bounds.getX(), 36.0f);
        // The line spans the whole plot width to within a pixel, and stays inside it.
        EXPECT_NEAR (bounds.getX(), 36.0f, 1.0f);
        EXPECT_LE (bounds.getRight(), 514.0f);
        EXPECT_NEAR (bounds.getRight(), 514.0f, 1.0f);
    }
}

TEST (SpectrumView, ShowsGridAndHintUntilTheFirstFrames)
{
    SpectrumView view;
    view.setSize (viewW, viewH);
    EXPECT_FALSE (view.hasSpectra());

    const auto image = render (view);
    // Pixel (2, 300) lies in the left and bottom margins, outside the plot.
    EXPECT_TRUE (pixelIs (image, 2, 300, 0xff0c0c10)) << "background outside the plot";

    // Grid columns at their computed positions, and none between them.
    const auto at100 = frequencyColumn (100.0f), at150 = frequencyColumn (150.0f);
    EXPECT_TRUE (pixelIs (image, at100, 40, 0xff1a1a24));
    EXPECT_TRUE (pixelIs (image, at150, 40, 0xff1a1a24));
    // The midpoint between the 100 Hz and 150 Hz grid columns shows the plot's background, so grid
    // lines are drawn only at computed positions.
    EXPECT_TRUE (pixelIs (image, (at100 + at150) / 2, 40, 0xff111118));

    // Level rows; the -60 dB row three quarters of the way down.
    EXPECT_EQ (levelRow (-60.0f), 214);
    EXPECT_TRUE (pixelIs (image, (at100 + at150) / 2, levelRow (-60.0f), 0xff1a1a24));
    EXPECT_TRUE (pixelIs (image, (at100 + at150) / 2, levelRow (-36.0f), 0xff1a1a24));

    // No curves and no legend, but the hint's text around the plot's centre.
    EXPECT_EQ (countPixels (image, image.getBounds(), isHot), 0);
    // (40, 16) is where the legend's first swatch appears once spectra are set.
    EXPECT_FALSE (pixelIs (image, 40, 16, 0xffa0a0b8));
    // A 200 x 16 strip centred on the plot contains hint-coloured pixels (tolerance 40). They are
    // read as the hint's text.
    EXPECT_GT (countColour (image, plot.toNearestInt().withSizeKeepingCentre (200, 16), 0xff555568, 40), 20);
}

TEST (SpectrumView, DrawsBothCurvesAndTheLegendOnceFramesArrive)
{
    SpectrumView view;
    view.setSize (viewW, viewH);
    const auto before = flatFrame (1.0f);    // 0 dB: on the top edge
    const auto after = flatFrame (0.001f);   // -60 dB: on the -60 dB line
    view.setSpectra (before.data(), after.data());
    EXPECT_TRUE (view.hasSpectra());
    // Bin 300 of the after frame reads back the value that was set.
    EXPECT_EQ (view.getAfterFrame()[300], 0.001f);

    const auto image = render (view);
    const auto x = (frequencyColumn (100.0f) + frequencyColumn (150.0f)) / 2;
    const auto row = levelRow (-60.0f);
    // Either the -60 dB row or the row above is accepted, because levelRow truncates and the
    // stroke may cover the pixel just above it.
    EXPECT_TRUE (isHot (image.getPixelAt (x, row)) || isHot (image.getPixelAt (x, row - 1)))
        << "the After curve lies on the -60 dB line";
    // Eight rows above and below are clear, so the curve is a line and not a filled band.
    EXPECT_FALSE (isHot (image.getPixelAt (x, row - 8)));
    EXPECT_FALSE (isHot (image.getPixelAt (x, row + 8)));

    // Legend swatches over the plot's top-left corner.
    EXPECT_TRUE (pixelIs (image, 40, 16, 0xffa0a0b8));
    EXPECT_TRUE (pixelIs (image, 112, 16, 0xffd85a30));
}

TEST (SpectrumView, TinyViewsDrawWithoutAPlot)
{
    SpectrumView view;
    const auto frame = flatFrame (0.1f);
    // A width of 44 equals the 36 + 8 side margins, and a height of 38 equals the 10 + 28 top and
    // bottom margins, so the plot has zero size. The test passes if drawing completes, both before
    // and after spectra are set.
    for (const auto& [w, h] : { std::pair { 44, 100 }, std::pair { 30, 20 }, std::pair { 200, 38 } })
    {
        view.setSize (w, h);
        render (view);
        view.setSpectra (frame.data(), frame.data());
        render (view);
    }
}
