// The editor: layout, knob and panel wiring, the timer driven tick by tick on a
// processor fed with audio, and the painted window.
#include "UiTestSupport.h"

#include "ui/EditorSnapshot.h"
#include "ui/FontShim.h"

using namespace Quorvix;
using namespace Quorvix::Testing;
using Access = QuorvixEditorAccess;
using R = juce::Rectangle<int>;

namespace
{
// Same kind of counting clock as in the panel test, so each banner show gets a new stamp and
// tickShowsBanner can detect it.
juce::int64 bannerStamp = 0;
juce::int64 countingClock() { return ++bannerStamp; }

struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        Access::panel (*editor).banner.setClock (countingClock);
    }

    AnalysisPanel& panel() { return Access::panel (*editor); }
    AnalysisProgressBar& strip() { return Access::progressBar (*editor); }

    // True when this tick showed the banner (again).
    bool tickShowsBanner()
    {
        const auto before = panel().banner.getShownAtMs();
        editor->timerCallback();
        return panel().banner.getShownAtMs() != before;
    }

    void storeResult (const AnalysisResult& r)
    {
        // Writes the result straight into the analyser under its write lock, without running an
        // analysis, so paint can be checked against chosen numbers.
        const juce::ScopedWriteLock lock (processor.analyser.resultLock);
        processor.analyser.result = r;
    }

    // Declaration order is construction order: the feeder and the editor are both built from the
    // processor, and the editor is destroyed first.
    QuorvixProcessor processor;
    AudioFeeder feeder { processor };
    EditorPtr editor = openEditor (processor);
};

float parameterValue (QuorvixProcessor& p, const juce::ParameterID& id)
{
    // The raw value is in the parameter's own range, for example -24..12 dB for the output gain,
    // not the 0..1 the host sees.
    return p.parameters.getRawParameterValue (id.getParamID())->load();
}
} // namespace

//==============================================================================
TEST_F (EditorFixture, LayoutAt880By560)
{
    EXPECT_EQ (editor->getBounds(), R (0, 0, 880, 560));
    EXPECT_FALSE (editor->isResizable());

    // The knob strip is the bottom 132 px (428 + 132 = 560); the panel area fills the right 332 px
    // above it, and the panel itself is that area inset by 10 px: 548 + 10 = 558, 332 - 20 = 312.
    EXPECT_EQ (Access::knobArea (*editor), R (0, 428, 880, 132));
    EXPECT_EQ (Access::panelArea (*editor), R (548, 48, 332, 380));
    EXPECT_EQ (Access::spectrumArea (*editor), R (12, 58, 524, 360));
    // The plot leaves 24 px above and below it inside the spectrum area (82 - 58 and 418 - 394);
    // the view is the plot inset by 1 px, and the strip covers the plot's last 6 rows at the
    // view's width.
    EXPECT_EQ (Access::plotArea (*editor), R (12, 82, 524, 312));
    EXPECT_EQ (panel().getBounds(), R (558, 58, 312, 360));
    EXPECT_EQ (Access::spectrumView (*editor).getBounds(), R (13, 83, 522, 310));
    EXPECT_EQ (strip().getBounds(), R (13, 388, 522, 6));

    // 880 less two 16 px margins is 848; 848 / 5 rounds down to 169, and the last cell takes the 3
    // px left over, 169 + 3 = 172.
    const int cellX[] = { 16, 185, 354, 523, 692 };
    const int cellW[] = { 169, 169, 169, 169, 172 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (Access::knobCell (*editor, i), R (cellX[i], 436, cellW[i], 94)) << i;
        // The caption takes the top 16 px of the cell; the slider starts 2 px lower and runs 76 px
        // down to the cell's bottom at 530.
        EXPECT_EQ (Access::knob (*editor, i).label.getBounds(), R (cellX[i], 436, cellW[i], 16)) << i;
        EXPECT_EQ (Access::knob (*editor, i).slider.getBounds(), R (cellX[i], 454, cellW[i], 76)) << i;
    }

    // Back to front: knobs, panel, spectrum view, and the strip on top.
    const auto index = [this] (juce::Component& c) { return editor->getIndexOfChildComponent (&c); };
    EXPECT_LT (index (Access::knob (*editor, 4).label), index (panel()));
    EXPECT_LT (index (panel()), index (Access::spectrumView (*editor)));
    EXPECT_EQ (index (strip()), editor->getNumChildComponents() - 1);
}

TEST_F (EditorFixture, SizeWithoutAPlotLeavesTheStripWhereItWas)
{
    // Too small for a plot: the view gets empty bounds while the strip keeps its previous bounds.
    editor->setSize (300, 100);
    EXPECT_TRUE (Access::plotArea (*editor).isEmpty());
    EXPECT_TRUE (Access::spectrumView (*editor).getBounds().isEmpty());
    EXPECT_EQ (strip().getBounds(), R (13, 388, 522, 6));

    // Nothing to paint in the sections, and no complaint about it.
    render (*editor);
    editor->setSize (0, 0);
    render (*editor);
}

TEST_F (EditorFixture, KnobsAreCaptionedAndStyled)
{
    const char* captions[] = { "MUD", "TIGHTNESS", "FOCUS", "MIX", "OUTPUT" };
    for (int i = 0; i < 5; ++i)
    {
        auto& knob = Access::knob (*editor, i);
        EXPECT_EQ (knob.label.getText(), captions[i]);
        EXPECT_EQ (knob.label.getFont().getHeight(), 11.0f);
        EXPECT_EQ (knob.label.findColour (juce::Label::textColourId).getARGB(), 0xff888899u);
        EXPECT_EQ (knob.label.getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob.slider.isTextBoxEditable());
        EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
        EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
        // Index 4, the output knob, uses 0xff4a7aaa for both text and fill; the four tone knobs
        // use white text and the 0xffe0623a fill.
        EXPECT_EQ (knob.slider.findColour (juce::Slider::textBoxTextColourId).getARGB(),
                   i == 4 ? 0xff4a7aaau : 0xffffffffu);
        EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId).getARGB(),
                   i == 4 ? 0xff4a7aaau : 0xffe0623au);
    }
}

TEST_F (EditorFixture, KnobsFollowTheirParametersBothWays)
{
    // Counts the parameter-change notifications that reach the processor's listeners, the path by
    // which a host hears of a change.
    struct Counter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int changes = 0;
    } hostSide;
    processor.addListener (&hostSide);

    struct Case
    {
        const juce::ParameterID& id;
        double minimum, maximum, fromHost, fromKnob;
        const char* text;
    };
    // fromHost is written through the parameter as a host would, fromKnob through the slider; text
    // is what the slider shows for fromKnob.
    const Case cases[] = {
        { kParamMud, 0.0, 100.0, 37.5, 12.3, "12.3 %" },     { kParamTightness, 0.0, 100.0, 80.0, 5.5, "5.5 %" },
        { kParamFocus, 0.0, 100.0, 20.0, 66.6, "66.6 %" },   { kParamMix, 0.0, 100.0, 55.0, 99.9, "99.9 %" },
        { kParamOutputGain, -24.0, 12.0, -3.0, -6.5, "-6.5 dB" },
    };
    for (int i = 0; i < 5; ++i)
    {
        const auto& c = cases[i];
        auto& slider = Access::knob (*editor, i).slider;
        auto* parameter = processor.parameters.getParameter (c.id.getParamID());
        const auto range = processor.parameters.getParameterRange (c.id.getParamID());

        EXPECT_EQ (slider.getMinimum(), c.minimum) << c.id.getParamID();
        EXPECT_EQ (slider.getMaximum(), c.maximum) << c.id.getParamID();
        // The 0.1 step matches the single decimal place in each expected text.
        EXPECT_NEAR (slider.getInterval(), 0.1, 1.0e-6);
        EXPECT_NEAR (slider.getValue(), parameterValue (processor, c.id), 1.0e-4);

        // setValueNotifyingHost takes a normalised value: -3 dB in -24..12 becomes (-3 + 24) / 36,
        // about 0.583.
        parameter->setValueNotifyingHost (range.convertTo0to1 ((float) c.fromHost));
        EXPECT_NEAR (slider.getValue(), c.fromHost, 1.0e-4) << "host to knob";

        const auto notified = hostSide.changes;
        // Synchronous notification, so the parameter is written before the checks that follow.
        slider.setValue (c.fromKnob, juce::sendNotificationSync);
        EXPECT_NEAR (parameterValue (processor, c.id), c.fromKnob, 1.0e-4) << "knob to parameter";
        EXPECT_NEAR (parameter->getValue(), range.convertTo0to1 ((float) c.fromKnob), 1.0e-6);
        EXPECT_GT (hostSide.changes, notified) << "the host hears of it";
        EXPECT_EQ (slider.getTextFromValue (c.fromKnob), c.text);
    }

    // A value typed into the box is accepted.
    auto& mix = Access::knob (*editor, 3).slider;
    EXPECT_NEAR (mix.getValueFromText ("42.5 %"), 42.5, 1.0e-4);
    // hostSide lives only in this test body while the processor lives on in the fixture, so the
    // listener is removed before it goes out of scope.
    processor.removeListener (&hostSide);
}

TEST (Editor, ModeBoxShowsTheTargetOnOpeningAndSetsIt)
{
    QuorvixProcessor processor;
    // The target is set before the editor opens, so the box has to pick it up when the editor is
    // built.
    processor.setTargetMode (TargetMode::drumBus);
    auto editor = openEditor (processor);
    auto& box = Access::panel (*editor).modeBox;
    EXPECT_EQ (box.getSelectedId(), 4);
    EXPECT_EQ (box.getText(), "Drums");
    EXPECT_EQ (processor.getTargetMode(), TargetMode::drumBus);

    // Id 2 selects bass, the same id order the panel test uses.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getTargetMode(), TargetMode::bass);
}

TEST_F (EditorFixture, AnalyseRestartsOnlyTheProgressStrip)
{
    // 40 blocks give the capture some progress that the Analyse click must then leave alone.
    feeder.feed (40);
    const auto progress = processor.getAnalysisProgress();
    ASSERT_GT (progress, 0.0f);

    panel().analyseButton.onClick();
    EXPECT_EQ (strip().getState(), AnalysisProgressBar::running);
    EXPECT_EQ (strip().getProgress(), 0.0f);
    EXPECT_EQ (processor.getAnalysisProgress(), progress) << "the capture is not touched";

    // Set by hand to show that the next click resets the strip from any value.
    strip().setProgress (0.3f);
    panel().analyseButton.onClick();
    EXPECT_EQ (strip().getProgress(), 0.0f);
}

//==============================================================================
TEST_F (EditorFixture, BeforeAnyAnalysisTheTimerChangesNothingVisible)
{
    // Twenty blocks are well short of a full capture, so these ticks must leave every element as
    // it was at opening.
    feeder.feed (20);
    for (int i = 0; i < 3; ++i)
        editor->timerCallback();

    EXPECT_EQ (strip().getState(), AnalysisProgressBar::idle);
    EXPECT_FALSE (panel().applyButton.isEnabled());
    EXPECT_EQ (panel().subMeter.getLevelDb(), -60.0f);
    EXPECT_EQ (panel().statusLabel.getText(), "--");
    EXPECT_EQ (panel().explanationEditor.getText(), "Press Analyse to generate explanation.");
    EXPECT_FALSE (panel().banner.isVisible());
}

TEST_F (EditorFixture, FinishedCaptureIsAnalysedAndShownWithoutPressingAnalyse)
{
    ASSERT_TRUE (feeder.feedUntilDone());
    editor->timerCallback();

    EXPECT_FALSE (processor.analyser.analysisDone.load()) << "the tick finished the analysis";
    const auto r = processor.getAnalysisResult();
    ASSERT_TRUE (r.valid);

    auto& p = panel();
    EXPECT_TRUE (p.getResult().valid);
    EXPECT_EQ (p.statusLabel.getText(), r.title);
    EXPECT_EQ (p.statusLabel.findColour (juce::Label::textColourId), classColour (r.lowEndClass));
    EXPECT_EQ (p.detailLine.getText(), r.detail + "     " + r.confidenceText);
    EXPECT_EQ (p.confidenceLabel.findColour (juce::Label::textColourId), confidenceColour (r.confidence));
    const float suggestions[] = { r.suggestedMud, r.suggestedTightness, r.suggestedFocus, r.suggestedMix };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (p.valueLabels[i].getText(), juce::String ((double) suggestions[i], 0) + " %");
    // The meters show clamped levels, unlike the read-outs painted at the top of the editor.
    EXPECT_EQ (p.subMeter.getLevelDb(), juce::jlimit (-60.0f, 0.0f, r.levelDb[1]));
    EXPECT_EQ (p.mudMeter.getLevelDb(), juce::jlimit (-60.0f, 0.0f, r.levelDb[2]));
    EXPECT_EQ (p.refMeter.getLevelDb(), juce::jlimit (-60.0f, 0.0f, r.levelDb[3]));
    EXPECT_TRUE (p.applyButton.isEnabled());
    EXPECT_EQ (p.getProgressValue(), 0.0) << "progress of the restarted capture";
    EXPECT_EQ (p.explanationEditor.getText(), processor.getExplanationText());
    EXPECT_TRUE (p.explanationEditor.getText().isNotEmpty());
    EXPECT_EQ (strip().getState(), AnalysisProgressBar::idle) << "the strip stays Ready";

    // Audio keeps playing: the next capture is analysed again by itself.
    ASSERT_TRUE (feeder.feedUntilDone());
    editor->timerCallback();
    EXPECT_FALSE (processor.analyser.analysisDone.load());
    EXPECT_TRUE (p.applyButton.isEnabled());
}

TEST_F (EditorFixture, ProgressStripFollowsTheCaptureAfterAnalyse)
{
    panel().analyseButton.onClick();
    feeder.feed (94); // about one second of the two needed
    editor->timerCallback();
    EXPECT_EQ (strip().getState(), AnalysisProgressBar::running);
    EXPECT_NEAR (strip().getProgress(), 0.5f, 0.02f);
    // The strip copies the processor's progress exactly rather than following it loosely.
    EXPECT_EQ (strip().getProgress(), processor.getAnalysisProgress());

    ASSERT_TRUE (feeder.feedUntilDone());
    editor->timerCallback();
    EXPECT_EQ (strip().getState(), AnalysisProgressBar::done);
    EXPECT_EQ (strip().getProgress(), 1.0f);
    // The strip holds done at 1 while the panel already shows the restarted capture at 0.
    EXPECT_EQ (panel().getProgressValue(), 0.0);
}

TEST_F (EditorFixture, ApplyWritesTheSuggestionsAndTheBannerFollowsTheMessageRules)
{
    ASSERT_TRUE (feeder.feedUntilDone());
    editor->timerCallback();
    const auto r = processor.getAnalysisResult();
    ASSERT_TRUE (r.valid);

    const auto bannerText = [] (const juce::String& message)
    {
        // The stored constant appears on the banner as alreadyAppliedBanner; every other message
        // appears as it is.
        return message == AnalysisPanel::alreadyAppliedMessage ? juce::String (AnalysisPanel::alreadyAppliedBanner)
                                                               : message;
    };

    panel().applyButton.onClick();
    // 0.051 allows for rounding to the 0.1 step, at most 0.05 either way.
    EXPECT_NEAR (parameterValue (processor, kParamMud), r.suggestedMud, 0.051);
    EXPECT_NEAR (parameterValue (processor, kParamMix), r.suggestedMix, 0.051);
    EXPECT_NEAR (Access::knob (*editor, 0).slider.getValue(), parameterValue (processor, kParamMud), 1.0e-4)
        << "the knob follows the written parameter";
    const auto first = processor.getApplyMessage();
    ASSERT_TRUE (first.isNotEmpty());

    EXPECT_TRUE (tickShowsBanner());
    EXPECT_EQ (panel().banner.getMessage(), bannerText (first));
    EXPECT_FALSE (tickShowsBanner()) << "the same stored message is shown once";

    // A second Apply changes nothing any more, and says so; the click shows it.
    panel().applyButton.onClick();
    EXPECT_EQ (processor.getApplyMessage(), AnalysisPanel::alreadyAppliedMessage);
    EXPECT_TRUE (tickShowsBanner());
    EXPECT_EQ (panel().banner.getMessage(), "Already at the suggested settings - nothing to change.");

    panel().applyButton.onClick();
    EXPECT_TRUE (tickShowsBanner()) << "same message again, but after a click";
    EXPECT_FALSE (tickShowsBanner());

    // A finished analysis empties the stored message; the panel forgets it.
    ASSERT_TRUE (feeder.feedUntilDone());
    // This tick runs the new analysis, which empties the stored message, so no banner shows and
    // the panel drops the message it remembered.
    EXPECT_FALSE (tickShowsBanner());
    EXPECT_TRUE (processor.getApplyMessage().isEmpty());
    EXPECT_TRUE (panel().getLastApplyMessage().isEmpty());
}

TEST_F (EditorFixture, SpectraArePassedOnlyWhenBothFramesAreNew)
{
    auto& view = Access::spectrumView (*editor);
    // Sized by the view's frame size so that fetchFrame has room for a whole frame.
    std::array<float, SpectrumView::frameSize> scratch {};

    // 8 blocks are enough to make both spectrum frames ready, as the checks below require.
    feeder.feed (8);
    ASSERT_TRUE (processor.beforeSpectrum.isFrameReady());
    ASSERT_TRUE (processor.afterSpectrum.isFrameReady());
    ASSERT_TRUE (processor.beforeSpectrum.fetchFrame (scratch.data())); // only the After frame is left new

    // The tick takes the new After frame but, with no new Before frame to pair it with, hands
    // nothing to the view.
    editor->timerCallback();
    EXPECT_FALSE (view.hasSpectra());
    EXPECT_FALSE (processor.afterSpectrum.isFrameReady()) << "the lone frame is consumed and dropped";

    feeder.feed (8);
    editor->timerCallback();
    ASSERT_TRUE (view.hasSpectra());
    // Copied so that a later tick can be seen to leave it unchanged.
    const auto shown = view.getAfterFrame();

    feeder.feed (8);
    // Taking the Before frame here leaves the next tick only half a pair.
    ASSERT_TRUE (processor.beforeSpectrum.fetchFrame (scratch.data()));
    editor->timerCallback();
    EXPECT_EQ (view.getAfterFrame(), shown) << "the view keeps its previous pair";
}

//==============================================================================
namespace
{
// Renders text into an image of the editor's size the way paint does, over the
// given background, so that a region of the editor can be compared with it.
juce::Image referenceText (const juce::String& text, juce::Rectangle<int> area, float height, bool bold,
                           juce::uint32 colour, juce::uint32 background,
                           juce::Justification justification = juce::Justification::centredLeft)
{
    // Same size as the editor, so an area's coordinates name the same pixels in both images.
    juce::Image image (juce::Image::ARGB, 880, 560, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (colour));
    g.setFont (fontOfHeight (height, bold));
    g.drawText (text, area.toFloat(), justification, true);
    return image;
}

juce::Image referenceRightText (const juce::String& text, juce::Rectangle<int> area, float height, bool bold,
                                juce::uint32 colour, juce::uint32 background)
{
    return referenceText (text, area, height, bold, colour, background, juce::Justification::centredRight);
}

::testing::AssertionResult sameRegion (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Pixels unlike the region's top-left one count as ink; with none, both images would be blank
    // there and a match would prove nothing.
    int inked = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
            if (b.getPixelAt (x, y) != b.getPixelAt (area.getX(), area.getY()))
                ++inked;
        }
    if (inked == 0)
        return ::testing::AssertionFailure() << "no text in the region";
    return ::testing::AssertionSuccess();
}

// Value areas of the Sub and Mud level rows and of the suggested reduction read-out, in editor
// coordinates.
const R subValue (278, 58, 66, 24), mudValue (374, 58, 66, 24), reductionValue (466, 398, 60, 20);
} // namespace

TEST_F (EditorFixture, PaintsHeaderAndTheStoredResultsReadOuts)
{
    auto image = render (*editor);
    // The header band at y 20 and its rule at y 48, just above the panel area.
    EXPECT_TRUE (pixelIs (image, 5, 20, 0xff0f0f14)) << "header band";
    EXPECT_TRUE (pixelIs (image, 5, 48, 0xff1e1e26)) << "header rule";
    EXPECT_TRUE (pixelIs (image, 0, 0, 0xff0c0c10, 2)) << "stripe fades to the background at its ends";
    EXPECT_TRUE (pixelIs (image, 440, 0, 0xfff0997b, 4)) << "stripe's light accent in the middle";
    // Counts of the title colours in the two header word areas; the thresholds only ask that some
    // text was drawn there.
    EXPECT_GT (countColour (image, R (110, 2, 240, 46), 0xffe0623a), 30) << "VELDSPAR in the accent colour";
    EXPECT_GT (countColour (image, R (22, 2, 92, 46), 0xffffffff), 20) << "QUORVIX in white";
    EXPECT_TRUE (pixelIs (image, 5, 540, 0xff0e0e12, 3)) << "knob strip gradient ends in the panel colour";
    EXPECT_TRUE (pixelIs (image, 100, 538, 0xff141420)) << "group line under the tone knobs";

    // Before any analysis: -60.0 dB rows and a 0.0 dB reduction.
    EXPECT_TRUE (sameRegion (image, referenceText ("-60.0 dB", subValue, 11.0f, false, 0xfff0997b, 0xff0c0c10), subValue));
    // The compared area is cut to (466, 400, 60, 16), 2 px off its top and bottom.
    EXPECT_TRUE (sameRegion (image, referenceRightText ("0.0 dB", reductionValue, 13.0f, true, 0xfff0997b, 0xff0c0c12),
                             reductionValue.reduced (0, 2)));

    // Levels as stored (not clamped), only Sub highlighted; the suggested cut.
    AnalysisResult r;
    // -84.3 is below the meters' floor of -60, but the read-out prints it as stored.
    r.levelDb = { -20.0f, -84.3f, -12.5f, -30.0f };
    // peakGainDb feeds the reduction read-out, which shows it as -4.7 dB.
    r.peakGainDb = -4.7f;
    r.valid = true;
    storeResult (r);
    image = render (*editor);
    EXPECT_TRUE (sameRegion (image, referenceText ("-84.3 dB", subValue, 11.0f, false, 0xfff0997b, 0xff0c0c10), subValue));
    // Mud is printed in 0xffaaaacc, while only the highlighted Sub row uses 0xfff0997b.
    EXPECT_TRUE (sameRegion (image, referenceText ("-12.5 dB", mudValue, 11.0f, false, 0xffaaaacc, 0xff0c0c10), mudValue));
    EXPECT_TRUE (sameRegion (image, referenceRightText ("-4.7 dB", reductionValue, 13.0f, true, 0xfff0997b, 0xff0c0c12),
                             reductionValue.reduced (0, 2)));
}

TEST_F (EditorFixture, SnapshotIsWrittenAsAPng)
{
    ASSERT_TRUE (feeder.feedUntilDone());
    const auto file = juce::File::createTempFile (".png");
    ASSERT_TRUE (writeEditorSnapshot (processor, file));

    const auto image = juce::ImageFileFormat::loadFrom (file);
    // Deleted before the checks so that a failed assertion does not leave the file behind.
    file.deleteFile();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 880);
    EXPECT_EQ (image.getHeight(), 560);
    EXPECT_TRUE (pixelIs (image, 5, 20, 0xff0f0f14));
    EXPECT_TRUE (processor.getAnalysisResult().valid) << "its tick finished the waiting analysis";
}
