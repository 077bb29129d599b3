// The analysis panel: layout, what a result shows, and the apply-message rules.
#include "UiTestSupport.h"

#include "ui/AnalysisPanel.h"

using namespace Quorvix;
using namespace Quorvix::Testing;

namespace
{
// levelDb[0] is read by no meter; entries 1 to 3 drive the sub, mud and reference meters, and
// -84.3 and 3.0 lie outside -60..0 so both clamp ends are hit. The default class 2 and confidence
// 2 give 0xffffcc44 and 0xff44dd88 in the colour table tested below.
AnalysisResult validResult (int lowEndClass = 2, int confidence = 2)
{
    AnalysisResult r;
    r.levelDb = { -20.0f, -84.3f, -30.5f, 3.0f };
    r.lowEndClass = lowEndClass;
    r.confidence = confidence;
    r.suggestedMud = 12.5f;
    r.suggestedTightness = 70.0f;
    r.suggestedFocus = 50.0f;
    r.suggestedMix = 75.0f;
    r.title = "Low-mid buildup detected";
    r.detail = "Cut the mud";
    r.confidenceText = "High confidence";
    r.valid = true;
    return r;
}

// Shared by every test in the file and never reset, so its starting value does not matter; only
// whether it changed between two reads does.
juce::int64 bannerNow = 0;
juce::int64 bannerClock() { return ++bannerNow; } // every show gets its own time stamp

struct PanelFixture : ::testing::Test
{
    PanelFixture()
    {
        panel.setSize (312, 360);
        // The injected clock gives each show a new stamp, which is what showsBanner compares.
        panel.banner.setClock (bannerClock);
    }

    // True when the banner was shown (again) by this call.
    bool showsBanner (const juce::String& explanation, const juce::String& applyMessage)
    {
        const auto before = panel.banner.getShownAtMs();
        panel.setExplanation (explanation, applyMessage);
        return panel.banner.getShownAtMs() != before;
    }

    AnalysisPanel panel;
};
} // namespace

TEST_F (PanelFixture, StartsEmptyWithApplyDisabled)
{
    // A fresh panel is never sized, so these are its values before any layout; the fixture's panel
    // plays no part here.
    AnalysisPanel fresh;
    EXPECT_EQ (fresh.modeLabel.getText(), "Mode:");
    EXPECT_EQ (fresh.modeBox.getSelectedId(), 1);
    EXPECT_EQ (fresh.modeBox.getText(), "Mix Bus");
    EXPECT_EQ (fresh.modeBox.getNumItems(), 4);
    for (auto* meter : { &fresh.subMeter, &fresh.mudMeter, &fresh.refMeter })
        EXPECT_EQ (meter->getLevelDb(), -60.0f);
    EXPECT_EQ (fresh.statusLabel.getText(), "--");
    EXPECT_TRUE (fresh.detailLine.getText().isEmpty());
    for (auto& label : fresh.valueLabels)
    {
        EXPECT_EQ (label.getText(), "--");
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xffe0623au);
        EXPECT_TRUE (label.getFont().isBold());
    }
    EXPECT_EQ (fresh.explanationEditor.getText(), "Press Analyse to generate explanation.");
    EXPECT_TRUE (fresh.explanationEditor.isReadOnly());
    EXPECT_FALSE (fresh.banner.isVisible());
    EXPECT_TRUE (fresh.analyseButton.isEnabled());
    EXPECT_FALSE (fresh.applyButton.isEnabled());
    EXPECT_EQ (fresh.getSeparatorY(), 50);
    EXPECT_FALSE (fresh.getResult().valid);
}

TEST_F (PanelFixture, LayoutOfA312By360Panel)
{
    using R = juce::Rectangle<int>;
    // R() is the empty rectangle at the origin: the confidence label and the progress bar get no
    // area in this layout.
    const std::pair<juce::Component*, R> children[] = {
        { &panel.analyseButton, R (8, 322, 146, 32) },  { &panel.applyButton, R (158, 322, 146, 32) },
        { &panel.modeLabel, R (6, 12, 40, 26) },        { &panel.modeBox, R (46, 13, 260, 24) },
        { &panel.subMeter, R (6, 42, 300, 17) },        { &panel.mudMeter, R (6, 62, 300, 17) },
        { &panel.refMeter, R (6, 82, 300, 17) },        { &panel.statusLabel, R (14, 109, 292, 28) },
        { &panel.detailLine, R (6, 140, 300, 17) },     { &panel.confidenceLabel, R() },
        { &panel.valueLabels[0], R (12, 166, 138, 28) }, { &panel.valueLabels[1], R (162, 166, 138, 28) },
        { &panel.valueLabels[2], R (12, 206, 138, 28) }, { &panel.valueLabels[3], R (162, 206, 138, 28) },
        { &panel.explanationEditor, R (6, 243, 300, 75) }, { &panel.banner, R (6, 284, 300, 34) },
        { &panel.progressBar, R() },
    };
    for (const auto& [child, bounds] : children)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " " << child->getBounds().toString();

    // The card starts 6 px below the separator; the status label is the card less an 8 px strip on
    // its left (6 + 8 = 14, 300 - 8 = 292), where the class-coloured bar is painted.
    EXPECT_EQ (panel.getSeparatorY(), 103);
    EXPECT_EQ (panel.getCardBounds(), R (6, 109, 300, 28));
    // Each value label is its box shrunk by 4 px on every side: 8 + 4 = 12, 146 - 8 = 138, 162 + 4
    // = 166, 36 - 8 = 28.
    const R boxes[] = { R (8, 162, 146, 36), R (158, 162, 146, 36), R (8, 202, 146, 36), R (158, 202, 146, 36) };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (panel.getBoxBounds()[i], boxes[i]) << i;

    // The banner lies in front of the explanation it covers.
    EXPECT_GT (panel.getIndexOfChildComponent (&panel.banner), panel.getIndexOfChildComponent (&panel.explanationEditor));
}

TEST_F (PanelFixture, DegenerateSizesServeTheTopRowsFirst)
{
    // At 12 px the two 6 px side margins take the whole width, so every child is left with width
    // 0.
    panel.setSize (12, 360);
    for (auto* child : panel.getChildren())
        EXPECT_EQ (child->getWidth(), 0) << child->getName();

    // 100 px: top gap, buttons and their gap first, then the rows until the
    // height runs out.
    panel.setSize (312, 100);
    // The buttons sit 6 px above the bottom (100 - 6 - 32 = 62) and keep a 4 px gap above them, so
    // rows may reach y 58: the sub meter at 42 gets 16 of its 17 px and the mud meter below it
    // none.
    EXPECT_EQ (panel.analyseButton.getBounds(), juce::Rectangle<int> (8, 62, 146, 32));
    EXPECT_EQ (panel.modeBox.getHeight(), 24);
    EXPECT_EQ (panel.subMeter.getHeight(), 16);
    EXPECT_EQ (panel.mudMeter.getHeight(), 0);
    EXPECT_EQ (panel.explanationEditor.getHeight(), 0);
    EXPECT_EQ (panel.banner.getHeight(), 0);
}

TEST_F (PanelFixture, ModeBoxAndButtonsCallTheirCallbacks)
{
    // Without callbacks nothing happens, but a click on Apply is remembered.
    panel.modeBox.setSelectedId (3, juce::sendNotificationSync);
    // onClick is called directly rather than through a simulated mouse click.
    panel.analyseButton.onClick();
    panel.applyButton.onClick();
    EXPECT_TRUE (panel.isApplyRequested());

    std::vector<TargetMode> modes;
    int analyses = 0, applies = 0;
    panel.onTargetModeChanged = [&modes] (TargetMode m) { modes.push_back (m); };
    panel.onAnalyse = [&analyses] { ++analyses; };
    panel.onApply = [&applies] { ++applies; };

    // Id 3 was chosen before the callback was set, so it is not reported; ids 4, 1 and 2 map to
    // drumBus, mixBus and bass.
    panel.modeBox.setSelectedId (4, juce::sendNotificationSync);
    panel.modeBox.setSelectedId (1, juce::sendNotificationSync);
    panel.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (modes, (std::vector<TargetMode> { TargetMode::drumBus, TargetMode::mixBus, TargetMode::bass }));

    panel.analyseButton.onClick();
    panel.applyButton.onClick();
    EXPECT_EQ (analyses, 1);
    EXPECT_EQ (applies, 1);
}

TEST_F (PanelFixture, ValidResultFillsCardValuesAndEnablesApply)
{
    // 0.25 is the progress value handed over with the result.
    panel.setResult (validResult(), 0.25f);

    EXPECT_EQ (panel.statusLabel.getText(), "Low-mid buildup detected");
    EXPECT_EQ (panel.statusLabel.findColour (juce::Label::textColourId).getARGB(), 0xffffcc44u);
    // Detail and confidence text share one line, joined by five spaces; the confidence label stays
    // empty and only carries the confidence colour.
    EXPECT_EQ (panel.detailLine.getText(), "Cut the mud     High confidence");
    EXPECT_EQ (panel.confidenceLabel.getText(), "");
    EXPECT_EQ (panel.confidenceLabel.findColour (juce::Label::textColourId).getARGB(), 0xff44dd88u);
    // A fractional value keeps its decimals and a whole one drops its ".0".
    const char* values[] = { "12.5 %", "70 %", "50 %", "75 %" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (panel.valueLabels[i].getText(), values[i]);
    EXPECT_TRUE (panel.applyButton.isEnabled());
    EXPECT_EQ (panel.getProgressValue(), 0.25);

    // Meters clamp to -60..0.
    EXPECT_EQ (panel.subMeter.getLevelDb(), -60.0f);
    EXPECT_EQ (panel.mudMeter.getLevelDb(), -30.5f);
    EXPECT_EQ (panel.refMeter.getLevelDb(), 0.0f);

    // Card bar and gradient in the class colour, value boxes with their fill.
    const auto image = render (panel);
    const auto card = panel.getCardBounds();
    EXPECT_TRUE (pixelIs (image, card.getX() + 1, card.getCentreY(), 0xffffcc44));
    const auto box = panel.getBoxBounds()[1];
    // Sampled 2 px inside the top edge of the second box, where its fill shows.
    EXPECT_TRUE (pixelIs (image, box.getCentreX(), box.getY() + 2, 0xff0c0c12));
}

TEST_F (PanelFixture, SuggestionsKeepUpToSixSignificantDigits)
{
    // 33.333332f, a float near 100/3, loses its digits past the sixth, while 41.9375 fits in
    // exactly six.
    const std::pair<float, const char*> cases[] = {
        { 41.9375f, "41.9375 %" }, { 100.0f, "100 %" }, { 33.333332f, "33.3333 %" }, { 25.0f, "25 %" }, { 37.5f, "37.5 %" },
    };
    for (const auto& [value, text] : cases)
    {
        auto r = validResult();
        r.suggestedMix = value;
        panel.setResult (r, 0.0f);
        EXPECT_EQ (panel.valueLabels[3].getText(), text);
    }
}

TEST_F (PanelFixture, ClassAndConfidenceColoursFallBackToGrey)
{
    // Classes 1 to 5 each have a colour of their own; 0, 6 and -1 fall back to the grey
    // 0xff888899.
    const std::pair<int, juce::uint32> classes[] = { { 0, 0xff888899 }, { 1, 0xff44dd88 }, { 2, 0xffffcc44 },
                                                     { 3, 0xffe0623a }, { 4, 0xffff4444 }, { 5, 0xff88aaff },
                                                     { 6, 0xff888899 }, { -1, 0xff888899 } };
    for (const auto& [c, argb] : classes)
        EXPECT_EQ (classColour (c).getARGB(), argb) << "class " << c;

    // Confidences 1 and 2 are coloured; 0 and 3 get the same grey as the class fallback.
    const std::pair<int, juce::uint32> confidences[] = { { 0, 0xff888899 }, { 1, 0xffffaa44 }, { 2, 0xff44dd88 }, { 3, 0xff888899 } };
    for (const auto& [c, argb] : confidences)
        EXPECT_EQ (confidenceColour (c).getARGB(), argb) << "confidence " << c;

    // A valid record of class 0 paints card and status in grey.
    panel.setResult (validResult (0, 0), 0.0f);
    EXPECT_EQ (panel.statusLabel.findColour (juce::Label::textColourId).getARGB(), 0xff888899u);
    EXPECT_TRUE (pixelIs (render (panel), panel.getCardBounds().getX() + 1, panel.getCardBounds().getCentreY(), 0xff888899));
}

TEST_F (PanelFixture, InvalidResultMovesOnlyTheMeters)
{
    // A valid result comes first so that the invalid one after it can be seen to leave the texts
    // and the Apply state in place.
    panel.setResult (validResult(), 0.0f);

    AnalysisResult invalid;
    invalid.levelDb = { -10.0f, -12.0f, -14.0f, -16.0f };
    panel.setResult (invalid, 0.5f);

    // subMeter reads levelDb[1], so it shows -12 rather than the -10 in entry 0.
    EXPECT_EQ (panel.subMeter.getLevelDb(), -12.0f);
    EXPECT_EQ (panel.statusLabel.getText(), "Low-mid buildup detected");
    EXPECT_EQ (panel.valueLabels[0].getText(), "12.5 %");
    EXPECT_TRUE (panel.applyButton.isEnabled()) << "never disabled again";

    // The stored copy is invalid, so no card is painted.
    const auto card = panel.getCardBounds();
    // 0xff0e0e12 is the panel background, seen where the class bar would otherwise be.
    EXPECT_TRUE (pixelIs (render (panel), card.getX() + 1, card.getCentreY(), 0xff0e0e12));
}

TEST_F (PanelFixture, ExplanationChangesOnlyForANewNonEmptyText)
{
    // An empty explanation keeps the placeholder instead of clearing it.
    panel.setExplanation ({}, {});
    EXPECT_EQ (panel.explanationEditor.getText(), "Press Analyse to generate explanation.");

    const juce::String text ("A long explanation. It goes on over several lines so that it can be scrolled. "
                             "More and more sentences follow, each of them explaining something else.");
    panel.setExplanation (text, {});
    EXPECT_EQ (panel.explanationEditor.getText(), text);
    // New text puts the caret back at 0, so the reader starts at the top.
    EXPECT_EQ (panel.explanationEditor.getCaretPosition(), 0);

    // The reader's position survives the same text arriving again.
    panel.explanationEditor.setCaretPosition (text.length());
    panel.setExplanation (text, {});
    EXPECT_EQ (panel.explanationEditor.getCaretPosition(), text.length());

    panel.setExplanation (text + " Changed.", {});
    EXPECT_EQ (panel.explanationEditor.getCaretPosition(), 0);
}

TEST_F (PanelFixture, ApplyMessageIsShownOnceUnlessApplyWasClicked)
{
    EXPECT_TRUE (showsBanner ({}, "Mud set to 20 %."));
    EXPECT_EQ (panel.banner.getMessage(), "Mud set to 20 %.");
    EXPECT_TRUE (panel.banner.isVisible());

    EXPECT_FALSE (showsBanner ({}, "Mud set to 20 %.")) << "same message, no click";

    // The click only sets a flag; the next setExplanation consumes it, shows the banner even for
    // the same message, and clears the flag.
    panel.applyButton.onClick();
    EXPECT_TRUE (showsBanner ({}, "Mud set to 20 %.")) << "same message after a click";
    EXPECT_FALSE (panel.isApplyRequested());

    // An empty message shows nothing but clears the remembered last message.
    EXPECT_FALSE (showsBanner ({}, {}));
    EXPECT_TRUE (panel.getLastApplyMessage().isEmpty());
    EXPECT_TRUE (showsBanner ({}, "Mud set to 20 %.")) << "an empty message lets it show again";

    // The constant differs from the last remembered message, so it shows without a click; the
    // banner text checked next is what it displays.
    EXPECT_TRUE (showsBanner ({}, AnalysisPanel::alreadyAppliedMessage));
    EXPECT_EQ (panel.banner.getMessage(), "Already at the suggested settings - nothing to change.");
    EXPECT_EQ (panel.getLastApplyMessage(), AnalysisPanel::alreadyAppliedMessage);
}
