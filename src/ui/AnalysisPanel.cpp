/*
 * Shows one analysis result and passes user actions out through callbacks: the mode box, the
 * Analyse button and the Apply button each forward to an optional std::function. The owner pushes
 * state in with setResult and setExplanation. setResult fills the three meters, the status card
 * and the four suggestion boxes, and it enables Apply once a result is valid. setExplanation
 * replaces the explanation text and decides when the ResultBanner shows an apply message. resized
 * stores cardBounds, boxBounds and separatorY for paint to draw from. A 66 ms timer repaints the
 * panel, and the banner runs its own timer until it fades out and hides.
 */
#include "ui/AnalysisPanel.h"

#include "ui/FontShim.h"
#include "ui/Palette.h"

namespace Quorvix
{
namespace
{
// Index i here, in boxBounds and in valueLabels refers to the same box, and setResult fills the
// labels in this same order.
constexpr const char* boxCaptions[] = { "MUD", "TIGHT", "FOCUS", "MIX" };

void styleLabel (juce::Label& label, float height, juce::Colour colour)
{
    label.setFont (fontOfHeight (height));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
}

void styleExplanationEditor (juce::TextEditor& editor, juce::Colour textColour)
{
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (false);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (Palette::insetColour));
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (Palette::frameColour));
    editor.setFont (fontOfHeight (12.0f));
}

// Suggested values keep every significant digit the framework's default
// conversion gives (up to six), so 41.9375 stays 41.9375.
juce::String percentOf (float value)
{
    return juce::String ((double) value, 0) + " %";
}

// A rectangle with only its left corners rounded, as the card bar and the
// banner's accent bar use.
juce::Path leftRoundedBar (float x, float y, float width, float height)
{
    juce::Path bar;
    // The four flags round only the top-left and bottom-left corners.
    bar.addRoundedRectangle (x, y, width, height, 1.5f, 1.5f, true, false, true, false);
    return bar;
}
} // namespace

// Classes 1 to 5 each get a fixed colour and any other value, 0 included, gets the muted text
// colour. The card gradient, its bar and the status label all take their colour from here, so they
// always match.
juce::Colour classColour (int lowEndClass) noexcept
{
    switch (lowEndClass)
    {
        case 1: return juce::Colour (0xff44dd88);
        case 2: return juce::Colour (0xffffcc44);
        case 3: return juce::Colour (Palette::accentColour);
        case 4: return juce::Colour (0xffff4444);
        case 5: return juce::Colour (0xff88aaff);
        default: return juce::Colour (Palette::mutedTextColour);
    }
}

// Only confidence 1 and 2 have their own colours; every other value gets the muted text colour.
juce::Colour confidenceColour (int confidence) noexcept
{
    switch (confidence)
    {
        case 1: return juce::Colour (0xffffaa44);
        case 2: return juce::Colour (0xff44dd88);
        default: return juce::Colour (Palette::mutedTextColour);
    }
}

//==============================================================================
AnalysisPanel::ResultBanner::ResultBanner()
{
    // resized places the banner over the bottom of the explanation editor, so it lets clicks
    // through to the editor beneath it.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void AnalysisPanel::ResultBanner::show (const juce::String& text)
{
    message = text;
    // Resetting the start time makes a repeated message fully opaque again. The timer is only
    // started when it is not already running, so showing the banner again does not restart its
    // tick.
    shownAtMs = clock();
    setVisible (true);
    toFront (false);
    if (! isTimerRunning())
        startTimer (66);
    repaint();
}

// Alpha stays at 1 for opaqueMs, then falls linearly to 0 over fadeMs, clamped to 0..1. Example:
// at opaqueMs plus half of fadeMs the alpha is 0.5.
float AnalysisPanel::ResultBanner::alphaAt (juce::int64 elapsedMs) noexcept
{
    if (elapsedMs <= opaqueMs)
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, 1.0f - (float) (elapsedMs - opaqueMs) / (float) fadeMs);
}

void AnalysisPanel::ResultBanner::timerCallback()
{
    // The banner keeps repainting during the opaque and fade window so the fade animates. After
    // that window it clears the message, stops the timer and hides itself.
    if (clock() - shownAtMs <= opaqueMs + fadeMs)
    {
        repaint();
        return;
    }

    message.clear();
    stopTimer();
    setVisible (false);
}

void AnalysisPanel::ResultBanner::paint (juce::Graphics& g)
{
    if (message.isEmpty())
        return;

    const auto alpha = alphaAt (clock() - shownAtMs);
    if (alpha <= 0.0f)
        return;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto accent = juce::Colour (Palette::accentColour).withAlpha (alpha);

    g.setColour (juce::Colour (Palette::insetColour).withAlpha (alpha));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);

    g.setColour (accent);
    g.fillPath (leftRoundedBar (0.0f, 0.0f, 3.0f, (float) height));

    g.setFont (fontOfHeight (11.5f));
    // The text starts 12 px from the left, clear of the 3 px accent bar, and is inset 4 px top and
    // bottom. It uses up to two lines and may be squeezed to 0.9 of its width before it is cut
    // short. The jmax calls keep the size from going negative on a tiny banner.
    g.drawFittedText (message, 12, 4, juce::jmax (0, width - 24), juce::jmax (0, height - 8),
                      juce::Justification::centredLeft, 2, 0.9f);
}

//==============================================================================
AnalysisPanel::AnalysisPanel()
{
    styleLabel (modeLabel, 11.0f, juce::Colour (Palette::dimTextColour));
    modeLabel.setText ("Mode:", juce::dontSendNotification);
    addAndMakeVisible (modeLabel);

    modeBox.addItem ("Mix Bus", 1);
    modeBox.addItem ("Bass", 2);
    modeBox.addItem ("Kick", 3);
    modeBox.addItem ("Drums", 4);
    // dontSendNotification keeps this first selection from firing onChange.
    modeBox.setSelectedId (1, juce::dontSendNotification);
    // The item ids 1..4 become TargetMode values 0..3 by subtracting one. The ids start at 1
    // because the framework treats id 0 as no selection.
    modeBox.onChange = [this]
    {
        if (onTargetModeChanged)
            onTargetModeChanged (static_cast<TargetMode> (modeBox.getSelectedId() - 1));
    };
    addAndMakeVisible (modeBox);

    addAndMakeVisible (subMeter);
    addAndMakeVisible (mudMeter);
    addAndMakeVisible (refMeter);

    addAndMakeVisible (progressBar);
    // Passing empty text keeps the bar from drawing a percentage.
    progressBar.setTextToDisplay ({});

    styleLabel (statusLabel, 13.0f, juce::Colour (Palette::accentColour));
    addAndMakeVisible (statusLabel);

    detailLine.setFont (fontOfHeight (12.0f));
    detailLine.setLineColour (juce::Colour (Palette::textColour));
    addAndMakeVisible (detailLine);

    styleLabel (confidenceLabel, 11.5f, juce::Colour (Palette::mutedTextColour));
    addAndMakeVisible (confidenceLabel);

    styleExplanationEditor (explanationEditor, juce::Colour (0xffccccdd));
    // This hint stays until setExplanation receives a non-empty explanation.
    explanationEditor.setText ("Press Analyse to generate explanation.", false);
    addAndMakeVisible (explanationEditor);

    // The banner is added hidden; only ResultBanner::show makes it visible.
    addChildComponent (banner);

    for (auto& label : valueLabels)
    {
        label.setText ("--", juce::dontSendNotification);
        styleLabel (label, 14.0f, juce::Colour (Palette::accentColour));
        label.setFont (fontOfHeight (14.0f, true));
        // This replaces the centred-left justification that styleLabel set, so each value sits at
        // the right side of its box.
        label.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (label);
    }

    analyseButton.onClick = [this]
    {
        if (onAnalyse)
            onAnalyse();
    };
    applyButton.onClick = [this]
    {
        // Setting the flag before onApply makes setExplanation show the banner again, even when
        // the apply message is the same as the last one.
        applyRequested = true;
        if (onApply)
            onApply();
    };

    // Apply starts disabled. setResult enables it on the first valid result, and no code here
    // disables it again.
    applyButton.setEnabled (false);
    applyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::darkAccentColour));
    applyButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (Palette::darkAccentColour));
    applyButton.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::accentTextColour));
    applyButton.setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::accentTextColour));

    addAndMakeVisible (analyseButton);
    addAndMakeVisible (applyButton);

    startTimer (66);
}

AnalysisPanel::~AnalysisPanel() = default;

void AnalysisPanel::timerCallback()
{
    repaint();
}

void AnalysisPanel::resized()
{
    auto area = getLocalBounds().reduced (6);
    const auto half = area.getWidth() / 2;

    area.removeFromTop (6);
    // The buttons take the bottom 32 px first, so they stay fixed while the other rows stack down
    // from the top.
    auto buttons = area.removeFromBottom (32);
    analyseButton.setBounds (buttons.removeFromLeft (half).reduced (2, 0));
    applyButton.setBounds (buttons.reduced (2, 0));
    area.removeFromBottom (4);

    auto modeRow = area.removeFromTop (26);
    modeLabel.setBounds (modeRow.removeFromLeft (40));
    modeBox.setBounds (modeRow.reduced (0, 1));

    area.removeFromTop (4);
    subMeter.setBounds (area.removeFromTop (17));
    area.removeFromTop (3);
    mudMeter.setBounds (area.removeFromTop (17));
    area.removeFromTop (3);
    refMeter.setBounds (area.removeFromTop (17));

    area.removeFromTop (4);
    // paint draws the second accent rule at this position.
    separatorY = area.getY();

    area.removeFromTop (6);
    cardBounds = area.removeFromTop (28);
    statusLabel.setBounds (cardBounds.withTrimmedLeft (8));

    area.removeFromTop (3);
    detailLine.setBounds (area.removeFromTop (17));
    // The confidence label gets empty bounds; setResult appends the confidence text to detailLine
    // instead.
    confidenceLabel.setBounds ({});

    // Two rows of two boxes: row 0 fills indices 0 and 1, and row 1 fills indices 2 and 3.
    for (size_t row = 0; row < 2; ++row)
    {
        area.removeFromTop (row == 0 ? 5 : 4);
        auto boxes = area.removeFromTop (36);
        boxBounds[row * 2] = boxes.removeFromLeft (half).reduced (2, 0);
        boxBounds[row * 2 + 1] = boxes.reduced (2, 0);
    }

    for (size_t i = 0; i < valueLabels.size(); ++i)
        valueLabels[i].setBounds (boxBounds[i].reduced (4));

    area.removeFromTop (5);
    explanationEditor.setBounds (area);
    // The banner covers the bottom 34 px of the editor's own area, because area was handed to the
    // editor before this cut. toFront keeps the banner on top.
    banner.setBounds (area.removeFromBottom (34));
    banner.toFront (false);
}

void AnalysisPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto width = getWidth();

    g.setColour (juce::Colour (Palette::panelColour));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (Palette::outlineColour));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 4.0f, 0.5f);

    g.setColour (juce::Colour (0x99e0623a));
    g.fillRect (0, 2, width, 2);
    g.setColour (juce::Colour (0xa6e0623a));
    g.fillRect (0, separatorY, width, 2);

    // The background, frame and rules are always drawn; the card and the boxes only appear for a
    // valid result.
    if (! result.valid)
        return;

    const auto colour = classColour (result.lowEndClass);
    const auto card = cardBounds.toFloat();
    const auto midY = card.getY() + card.getHeight() / 2.0f;
    // A horizontal fade from the class colour at alpha 0x29 on the left to transparent at the
    // card's right edge.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x29), card.getX(), midY,
                                             colour.withAlpha ((juce::uint8) 0), card.getRight(), midY, false));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (colour);
    g.fillPath (leftRoundedBar (card.getX(), card.getY(), 3.0f, card.getHeight()));

    g.setFont (fontOfHeight (11.0f));
    for (size_t i = 0; i < boxBounds.size(); ++i)
    {
        const auto box = boxBounds[i];
        g.setColour (juce::Colour (Palette::boxColour));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (juce::Colour (Palette::outlineColour));
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 4.0f, 0.5f);

        // The caption gets the box width minus 20, minus half the box width, and never less than
        // 0. For a 120 px box that is 100 - 60 = 40 px, which leaves the right half for the value
        // label.
        const auto captionWidth = juce::jmax (0, juce::jmax (0, box.getWidth() - 20) - box.getWidth() / 2);
        g.setColour (juce::Colour (Palette::mutedTextColour));
        g.drawText (boxCaptions[i], juce::Rectangle<int> (box.getX() + 10, box.getY(), captionWidth, box.getHeight()),
                    juce::Justification::centredLeft, true);
    }
}

void AnalysisPanel::setResult (const AnalysisResult& r, float progress)
{
    result = r;
    progressValue = progress;

    // Only levelDb entries 1 to 3 reach the meters.
    subMeter.setLevel (r.levelDb[1]);
    mudMeter.setLevel (r.levelDb[2]);
    refMeter.setLevel (r.levelDb[3]);

    // For an invalid result the labels and the Apply button keep what they showed before. Only the
    // meters and the stored result change, and paint then skips the card.
    if (r.valid)
    {
        statusLabel.setText (r.title, juce::dontSendNotification);
        detailLine.setText (r.detail + "     " + r.confidenceText);
        confidenceLabel.setText ({}, juce::dontSendNotification);
        confidenceLabel.setColour (juce::Label::textColourId, confidenceColour (r.confidence));
        statusLabel.setColour (juce::Label::textColourId, classColour (r.lowEndClass));

        const float suggestions[] = { r.suggestedMud, r.suggestedTightness, r.suggestedFocus, r.suggestedMix };
        for (size_t i = 0; i < valueLabels.size(); ++i)
            valueLabels[i].setText (percentOf (suggestions[i]), juce::dontSendNotification);

        applyButton.setEnabled (true);
    }

    repaint();
}

void AnalysisPanel::setExplanation (const juce::String& explanation, const juce::String& applyMessage)
{
    // Until the processor holds a first explanation the starting hint stays.
    if (explanation.isNotEmpty() && explanationEditor.getText() != explanation)
    {
        explanationEditor.setText (explanation, false);
        explanationEditor.moveCaretToTop (false);
    }

    // This string is built once and used to recognise the already-applied message.
    static const juce::String alreadyApplied (alreadyAppliedMessage);

    // An empty message forgets the last one, so the next non-empty message shows even if it
    // matches the one before.
    if (applyMessage.isEmpty())
    {
        lastApplyMessage.clear();
        applyRequested = false;
        return;
    }

    // The banner shows for a new message, or for the same message after Apply was pressed.
    // Repeated calls with an unchanged message do not show it again. The already-applied message
    // is shown with its own banner text.
    if (applyMessage != lastApplyMessage || applyRequested)
    {
        applyRequested = false;
        lastApplyMessage = applyMessage;
        banner.show (applyMessage == alreadyApplied ? juce::String (alreadyAppliedBanner) : applyMessage);
    }
}
} // namespace Quorvix
