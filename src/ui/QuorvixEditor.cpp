/*
 * Builds the plug-in window: five knobs bound to processor parameters, the analysis panel wired to
 * processor calls, and the spectrum view with the progress strip over its bottom edge. resized
 * fills a layout cache of areas and knob cells that paint and timerCallback reuse, so both rely on
 * resized having run. paint draws the header, spectrum caption readouts, reduction box and knob
 * group captions itself. timerCallback polls the processor every 33 ms: it finishes a ready
 * analysis, pushes the result and texts into the panel, forwards paired spectrum frames and
 * repaints the spectrum region.
 */
#include "ui/QuorvixEditor.h"

#include "core/QuorvixProcessor.h"
#include "ui/FontShim.h"
#include "ui/Palette.h"
#include "ui/QuorvixLookAndFeel.h"

namespace
{
using namespace Quorvix;

constexpr juce::uint32 outputKnobColour = 0xff4a7aaa;
constexpr juce::uint32 headerColour = 0xff0f0f14;

// Every text drawn through this is shortened with an ellipsis when it does not fit its area.
void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification)
{
    g.drawText (text, area, justification, true);
}

// Callers pass whole pixels; the conversion to float happens here.
juce::Rectangle<float> rect (int x, int y, int w, int h)
{
    return juce::Rectangle<int> (x, y, w, h).toFloat();
}

juce::String decibelsText (float db)
{
    // One decimal, for example -6.47 gives "-6.5 dB".
    return juce::String (db, 1) + " dB";
}

// One "name  value" read-out of a band level in the spectrum caption strip.
void drawMeterRow (juce::Graphics& g, juce::Rectangle<int> area, const char* name, float levelDb, bool highlighted)
{
    // The label column is capped at 30 px and the value gets the rest: 66 px in the 96 px rows
    // used by paint.
    const auto labelWidth = juce::jmin (area.getWidth(), 30);

    g.setColour (juce::Colour (Palette::dimTextColour));
    g.setFont (fontOfHeight (9.0f));
    drawTextIn (g, name, rect (area.getX(), area.getY(), labelWidth, area.getHeight()),
                juce::Justification::centredLeft);

    g.setColour (juce::Colour (highlighted ? Palette::lightAccentColour : Palette::textColour));
    g.setFont (fontOfHeight (11.0f));
    drawTextIn (g, decibelsText (levelDb),
                rect (area.getX() + labelWidth, area.getY(), area.getWidth() - labelWidth, area.getHeight()),
                juce::Justification::centredLeft);
}
} // namespace

QuorvixEditor::QuorvixEditor (QuorvixProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    // The shared look-and-feel is set here and cleared again in the destructor, so the editor
    // drops its pointer to it before going away.
    setLookAndFeel (&getSharedLookAndFeel());
    setSize (windowWidth, windowHeight);

    configureKnob (mudKnob, "Mud");
    configureKnob (tightnessKnob, "Tightness");
    configureKnob (focusKnob, "Focus");
    configureKnob (mixKnob, "Mix");
    configureKnob (outputKnob, "Output");

    // Set after configureKnob so these two colours override its white text for the output knob
    // only.
    outputKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (outputKnobColour));
    outputKnob.slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (outputKnobColour));

    auto& tree = processorRef.parameters;
    // Each attachment ties one slider to the parameter with that ID. They are created after the
    // knobs are styled.
    mudAttachment = std::make_unique<Attachment> (tree, kParamMud.getParamID(), mudKnob.slider);
    tightnessAttachment = std::make_unique<Attachment> (tree, kParamTightness.getParamID(), tightnessKnob.slider);
    focusAttachment = std::make_unique<Attachment> (tree, kParamFocus.getParamID(), focusKnob.slider);
    mixAttachment = std::make_unique<Attachment> (tree, kParamMix.getParamID(), mixKnob.slider);
    outputAttachment = std::make_unique<Attachment> (tree, kParamOutputGain.getParamID(), outputKnob.slider);

    // "Analyse" only restarts the progress display: the capture runs all the
    // time and the timer finishes each analysis as soon as it is ready.
    analysisPanel.onAnalyse = [this] { progressBar.start(); };
    // Apply and target changes go straight to the processor; the panel itself holds no logic.
    analysisPanel.onApply = [this] { processorRef.applySuggestions(); };
    analysisPanel.onTargetModeChanged = [this] (TargetMode mode) { processorRef.setTargetMode (mode); };

    // ComboBox item IDs start at 1, so enum value 0 maps to ID 1. dontSendNotification keeps this
    // initial selection from firing change callbacks back into the processor.
    analysisPanel.modeBox.setSelectedId (static_cast<int> (processorRef.getTargetMode()) + 1,
                                         juce::dontSendNotification);

    addAndMakeVisible (analysisPanel);
    addAndMakeVisible (spectrumView);
    addAndMakeVisible (progressBar);

    // Polls about 30 times a second.
    startTimer (33);
}

QuorvixEditor::~QuorvixEditor()
{
    // Stopped first so that no tick reaches the processor while the editor is torn down.
    stopTimer();
    setLookAndFeel (nullptr);
}

void QuorvixEditor::configureKnob (LabelledKnob& knob, const juce::String& caption)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
    knob.slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (Palette::panelColour));
    knob.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    addAndMakeVisible (knob.slider);

    knob.label.setText (caption.toUpperCase(), juce::dontSendNotification);
    knob.label.setFont (fontOfHeight (11.0f));
    knob.label.setColour (juce::Label::textColourId, juce::Colour (Palette::mutedTextColour));
    knob.label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (knob.label);
}

void QuorvixEditor::layoutKnobCell (LabelledKnob& knob, juce::Rectangle<int> cell)
{
    // 16 px caption on top, a 2 px gap, and the slider takes the rest of the cell.
    knob.label.setBounds (cell.removeFromTop (16));
    cell.removeFromTop (2);
    knob.slider.setBounds (cell);
}

void QuorvixEditor::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (2);  // accent stripe
    area.removeFromTop (46); // header

    // The bottom 132 px is the knob strip; what is left above it is shared by the spectrum and the
    // panel.
    knobArea = area.removeFromBottom (132);
    auto middle = area;

    auto knobRow = knobArea;
    // The lowest 22 px of the knob strip is kept free for the group captions that paint draws.
    knobRow.removeFromBottom (22); // group captions
    knobRow = knobRow.reduced (16, 8);

    // Integer division leaves the remainder to the last cell. At 880 px the row is 848 px wide, so
    // cells 0 to 3 get 169 px each and cell 4 gets 172 px.
    const auto cellWidth = knobRow.getWidth() / 5;
    for (size_t i = 0; i < 4; ++i)
        knobCells[i] = knobRow.removeFromLeft (cellWidth);
    knobCells[4] = knobRow;

    // This order must match knobCells: paint treats cells 0 to 3 as the tone group and cell 4 as
    // the output.
    LabelledKnob* knobs[] = { &mudKnob, &tightnessKnob, &focusKnob, &mixKnob, &outputKnob };
    for (size_t i = 0; i < knobCells.size(); ++i)
        layoutKnobCell (*knobs[i], knobCells[i]);

    // The panel takes 332 px from the right and is inset by 10 px; at 880 px wide, 548 px remain
    // for the spectrum before its margins.
    panelArea = middle.removeFromRight (332);
    analysisPanel.setBounds (panelArea.reduced (10));

    spectrumArea = middle.reduced (12, 10);
    // The 24 px removed at the top and bottom are the caption row and reduction-box strip that
    // paint fills. The view sits 1 px inside the outline paint draws.
    plotArea = spectrumArea;
    plotArea.removeFromTop (24);
    plotArea.removeFromBottom (24);
    spectrumView.setBounds (plotArea.reduced (1));

    // The strip lies along the bottom edge of the plot, over the view.
    if (plotArea.getWidth() > 0 && plotArea.getHeight() > 0)
        progressBar.setBounds (plotArea.getX() + 1, plotArea.getBottom() - 6,
                               juce::jmax (plotArea.getWidth() - 2, 0), 6);
}

void QuorvixEditor::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto fullWidth = (float) width;

    g.fillAll (juce::Colour (Palette::backgroundColour));

    // Background colour at both ends, accent at a quarter and three quarters, light accent in the
    // middle, across the 2 px stripe.
    juce::ColourGradient stripe (juce::Colour (Palette::backgroundColour), 0.0f, 0.0f,
                                 juce::Colour (Palette::backgroundColour), fullWidth, 0.0f, false);
    stripe.addColour (0.25, juce::Colour (Palette::accentColour));
    stripe.addColour (0.5, juce::Colour (Palette::lightAccentColour));
    stripe.addColour (0.75, juce::Colour (Palette::accentColour));
    g.setGradientFill (stripe);
    g.fillRect (0, 0, width, 2);

    g.setColour (juce::Colour (headerColour));
    g.fillRect (0, 2, width, 46);

    g.setColour (juce::Colour (Palette::outlineColour));
    if (width > 0)
        g.drawHorizontalLine (48, 0.0f, fullWidth);

    const auto titleFont = fontOfHeight (15.0f, true);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    drawTextIn (g, "QUORVIX", rect (22, 2, 92, 46), juce::Justification::centredLeft);
    // A translucent copy of the subtitle is drawn 1 px lower first, so the accent text on top gets
    // a shadow.
    g.setColour (juce::Colour (0x59e0623a));
    drawTextIn (g, "VELDSPAR", rect (110, 3, 240, 46), juce::Justification::centredLeft);
    g.setColour (juce::Colour (Palette::accentColour));
    drawTextIn (g, "VELDSPAR", rect (110, 2, 240, 46), juce::Justification::centredLeft);

    g.setColour (juce::Colour (Palette::dimTextColour));
    g.setFont (fontOfHeight (11.0f));
    // Right-aligned, ending 16 px from the window edge.
    drawTextIn (g, "v1.0.1", rect (width - 80, 2, 64, 46), juce::Justification::centredRight);

    // Everything in this block uses the cached layout, so it is skipped until resized has given
    // the spectrum a non-empty area.
    if (spectrumArea.getWidth() > 0 && spectrumArea.getHeight() > 0)
    {
        const auto x = spectrumArea.getX();
        const auto y = spectrumArea.getY();
        const auto w = spectrumArea.getWidth();
        const auto h = spectrumArea.getHeight();

        // The glow starts at the bottom centre and fades to transparent 55% of the way up the
        // area.
        const auto glowX = (float) (x + w / 2);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0fe0623a), glowX, (float) (y + h),
                                                 juce::Colour (0x00e0623a), glowX, (float) y + 0.45f * (float) h,
                                                 false));
        g.fillRect (spectrumArea);

        // Read on every paint; the timer repaints this region each tick, so the readouts and
        // reduction value follow the processor.
        const auto result = processorRef.getAnalysisResult();

        const auto caption = juce::jmin (h, 24);
        g.setColour (juce::Colour (Palette::dimTextColour));
        g.setFont (fontOfHeight (10.0f));
        drawTextIn (g, "SPECTRUM   20 Hz - 400 Hz", rect (x, y, 240, caption), juce::Justification::centredLeft);

        // The rightmost 288 px of the caption row is split into three 96 px readouts, using
        // levelDb entries 1 to 3.
        auto rows = juce::Rectangle<int> (x, y, w, caption).removeFromRight (juce::jmin (w, 288));
        drawMeterRow (g, rows.removeFromLeft (96), "Sub", result.levelDb[1], true);
        drawMeterRow (g, rows.removeFromLeft (96), "Mud", result.levelDb[2], false);
        drawMeterRow (g, rows.removeFromLeft (96), "Ref", result.levelDb[3], false);

        if (plotArea.getWidth() > 0 && plotArea.getHeight() > 0)
        {
            g.setColour (juce::Colour (Palette::outlineColour));
            g.drawRoundedRectangle (plotArea.toFloat().reduced (0.5f), 5.0f, 1.0f);
        }

        // The strip below the plot is at most 24 px tall, with the box 4 px below its top. For h =
        // 400 the box starts at y + 380 with height 20, is at most 150 px wide and is flush with
        // the right edge.
        const auto bottomStrip = juce::jmin (h - caption, 24);
        const auto boxTop = y + h - bottomStrip + 4;
        const auto boxHeight = juce::jmax (0, bottomStrip - 4);
        const auto boxWidth = juce::jmin (w, 150);
        const auto boxX = x + w - boxWidth;
        const auto box = rect (boxX, boxTop, boxWidth, boxHeight);

        g.setColour (juce::Colour (Palette::boxColour));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (0x80e0623a));
        g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);

        // 10 px padding on each side. A 150 px box leaves 130 px: 70 for the label and 60 for the
        // value.
        const auto inner = juce::jmax (0, boxWidth - 20);
        const auto labelWidth = juce::jmin (inner, 70);
        g.setColour (juce::Colour (Palette::dimTextColour));
        g.setFont (fontOfHeight (9.0f));
        drawTextIn (g, "REDUCTION", rect (boxX + 10, boxTop, labelWidth, boxHeight), juce::Justification::centredLeft);
        g.setColour (juce::Colour (Palette::lightAccentColour));
        g.setFont (fontOfHeight (13.0f, true));
        drawTextIn (g, decibelsText (result.peakGainDb),
                    rect (boxX + 10 + labelWidth, boxTop, inner - labelWidth, boxHeight),
                    juce::Justification::centredRight);
    }

    if (knobArea.getWidth() > 0 && knobArea.getHeight() > 0)
    {
        const auto top = (float) knobArea.getY();
        // A vertical fade from the background at the top of the knob strip to the panel colour at
        // its bottom.
        g.setGradientFill (juce::ColourGradient (juce::Colour (Palette::backgroundColour), (float) knobArea.getX(), top,
                                                 juce::Colour (Palette::panelColour), (float) knobArea.getX(),
                                                 (float) knobArea.getBottom(), false));
        g.fillRect (knobArea);

        g.setColour (juce::Colour (Palette::outlineColour));
        if (width > 0)
            g.drawHorizontalLine (knobArea.getY(), 0.0f, fullWidth);

        // Cells 0 to 3 share the "TONE SHAPING" caption and rule; cell 4 gets "OUTPUT". The rules
        // sit 22 px above the bottom and the captions in the 14 px below them.
        const auto& tone = knobCells[0];
        const auto& output = knobCells[4];
        // A zero-width first cell means the knob row has no room yet, so the group decorations are
        // skipped.
        if (tone.getWidth() > 0)
        {
            const auto bottom = knobArea.getBottom();
            g.setColour (juce::Colour (Palette::frameColour));
            g.drawHorizontalLine (bottom - 22, (float) tone.getX(), (float) knobCells[3].getRight());
            g.drawHorizontalLine (bottom - 22, (float) output.getX(), (float) output.getRight());

            g.setColour (juce::Colour (Palette::dimTextColour));
            g.setFont (fontOfHeight (9.0f));
            drawTextIn (g, "TONE SHAPING", rect (tone.getX(), bottom - 18, knobCells[3].getRight() - tone.getX(), 14),
                        juce::Justification::centred);
            drawTextIn (g, "OUTPUT", rect (output.getX(), bottom - 18, output.getWidth(), 14),
                        juce::Justification::centred);
        }
    }
}

void QuorvixEditor::timerCallback()
{
    // Progress is forwarded only while running; in any other state the strip would ignore it
    // anyway.
    if (progressBar.getState() == AnalysisProgressBar::running)
        progressBar.setProgress (processorRef.getAnalysisProgress());

    // The flag is read with acquire ordering. When it is set, the analysis is completed here on
    // the message thread and the strip shows "Done"; markDone has no effect unless "Analyse"
    // started a run.
    if (processorRef.analyser.analysisDone.load (std::memory_order_acquire))
    {
        processorRef.runAnalysis();
        progressBar.markDone();
    }

    // Read again after any runAnalysis above, so the panel gets the value as it stands after a
    // finished run.
    const auto progress = processorRef.getAnalysisProgress();
    analysisPanel.setResult (processorRef.getAnalysisResult(), progress);

    // Both texts are pulled on every tick; the panel decides what to do with them.
    const auto applyMessage = processorRef.getApplyMessage();
    const auto explanation = processorRef.getExplanationText();
    analysisPanel.setExplanation (explanation, applyMessage);

    // Both analysers are always asked, so a frame that arrived alone is consumed
    // and dropped: the view only ever shows a matching pair.
    std::array<float, SpectrumView::frameSize> before;
    std::array<float, SpectrumView::frameSize> after;
    // Stored in separate bools so both fetches always run; with && in the condition, a failed
    // first fetch would skip the second.
    const bool haveBefore = processorRef.beforeSpectrum.fetchFrame (before.data());
    const bool haveAfter = processorRef.afterSpectrum.fetchFrame (after.data());
    if (haveBefore && haveAfter)
        spectrumView.setSpectra (before.data(), after.data());

    // Only the spectrum region is redrawn on each tick; the header and knob area are left alone.
    if (spectrumArea.getWidth() > 0 && spectrumArea.getHeight() > 0)
        repaint (spectrumArea);
}
