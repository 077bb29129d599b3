/*
 * Gives the editors one dark look-and-feel object, derived from LookAndFeel_V4 and created lazily
 * by getSharedLookAndFeel as a function-local static. The constructor loads a fixed id-to-colour
 * table into the object's own colour store, and the drawing overrides read those colours back
 * through findColour. Buttons and sliders ask the component first, so a colour set on the
 * component beats the table, while the combo box asks only the look-and-feel. createSliderTextBox
 * copies the resolved colours onto each label it builds, so that the label and its editor match
 * the slider.
 */
#include "ui/QuorvixLookAndFeel.h"

#include "ui/Palette.h"

#include <cmath>

namespace
{
using namespace Quorvix::Palette;

// Dark, orange-accented appearance: the framework's dark scheme with 28 colours
// replaced, and knobs, slider text boxes, button backgrounds and combo boxes
// drawn in the product's own way. Everything else is the framework's drawing.
class QuorvixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorvixLookAndFeel()
    {
        // Used for every outline id in the table, so those outlines are still drawn but leave no
        // visible mark.
        const juce::uint32 transparent = 0x00000000;
        const std::pair<int, juce::uint32> table[] = {
            { juce::ResizableWindow::backgroundColourId, backgroundColour },
            { juce::Slider::rotarySliderFillColourId, accentColour },
            { juce::Slider::rotarySliderOutlineColourId, 0xff1e1e28 },
            { juce::Slider::thumbColourId, accentColour },
            { juce::Slider::textBoxTextColourId, 0xffffffff },
            { juce::Slider::textBoxBackgroundColourId, panelColour },
            { juce::Slider::textBoxOutlineColourId, transparent },
            { juce::Slider::textBoxHighlightColourId, 0x4ce0623a },
            { juce::TextEditor::backgroundColourId, panelColour },
            { juce::TextEditor::outlineColourId, transparent },
            { juce::TextEditor::focusedOutlineColourId, 0x80e0623a },
            { juce::TextEditor::textColourId, 0xffffffff },
            { juce::TextEditor::highlightColourId, 0x4ce0623a },
            { juce::Label::textColourId, textColour },
            { juce::TextButton::buttonColourId, boxColour },
            { juce::TextButton::buttonOnColourId, deepAccentColour },
            { juce::TextButton::textColourOffId, mutedTextColour },
            { juce::TextButton::textColourOnId, 0xffffffff },
            { juce::ComboBox::backgroundColourId, wellColour },
            { juce::ComboBox::outlineColourId, outlineColour },
            { juce::ComboBox::textColourId, 0xffddddee },
            { juce::ComboBox::arrowColourId, dimTextColour },
            { juce::PopupMenu::backgroundColourId, panelColour },
            { juce::PopupMenu::textColourId, 0xffddddee },
            { juce::PopupMenu::highlightedBackgroundColourId, darkAccentColour },
            { juce::PopupMenu::highlightedTextColourId, accentTextColour },
            { juce::ProgressBar::backgroundColourId, wellColour },
            { juce::ProgressBar::foregroundColourId, deepAccentColour },
        };

        // Each packed ARGB value becomes a Colour stored on the look-and-feel; a component that
        // sets its own colour for the same id still overrides this default.
        for (const auto& [id, argb] : table)
            setColour (id, juce::Colour (argb));
    }

    // The button's own colours win over the table (the "Apply" button has its
    // own); the background-colour argument is ignored on purpose.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                               bool highlighted, bool down) override
    {
        // The 0.5 px outline stroke is centred on the path, so shrinking the area by half a pixel
        // keeps the whole stroke inside the button's bounds.
        const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
        const bool on = button.getToggleState();
        // Toggled-on buttons take the "on" colour; all others take the plain button colour.
        auto base = button.findColour (on ? juce::TextButton::buttonOnColourId
                                          : juce::TextButton::buttonColourId);
        // Pressed is tested before hover, so a button that is both pressed and hovered gets the
        // stronger 0.2 brightening.
        if (down)
            base = base.brighter (0.2f);
        else if (highlighted)
            base = base.brighter (0.08f);

        g.setColour (base);
        g.fillRoundedRectangle (area, 4.0f);

        // Only buttons that are off get the thin outline; an on button is a plain filled shape.
        if (! on)
        {
            g.setColour (juce::Colour (outlineColour));
            g.drawRoundedRectangle (area, 4.0f, 0.5f);
        }
    }

    // Colours come from this table only, never from the combo box itself.
    void drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                       juce::ComboBox&) override
    {
        const auto w = (float) width;
        const auto h = (float) height;

        g.setColour (findColour (juce::ComboBox::backgroundColourId));
        // The 12 px corner is limited to half the box's width and height, so a box 24 px tall or
        // less comes out with fully rounded ends.
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 12.0f);

        g.setColour (findColour (juce::ComboBox::outlineColourId));
        // The outline is inset by half a pixel on each side; jmax keeps the size from going
        // negative for a box narrower or shorter than 1 px.
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f),
                                12.0f, 0.5f);

        juce::Path chevron;
        // A V 8 px wide and 4 px tall with its tip 18 px from the right edge; for a 120 × 24 box
        // the points are (98, 10), (102, 14), (106, 10).
        chevron.startNewSubPath (w - 22.0f, h / 2.0f - 2.0f);
        chevron.lineTo (w - 18.0f, h / 2.0f + 2.0f);
        chevron.lineTo (w - 14.0f, h / 2.0f - 2.0f);
        g.setColour (findColour (juce::ComboBox::arrowColourId));
        g.strokePath (chevron, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered,
                                                     juce::PathStrokeType::butt));
    }

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override
    {
        const bool enabled = slider.isEnabled();
        const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

        // Leaves a 3 px margin around the knob. For an 80 × 60 slider: size 54, radius 27,
        // bodyRadius 18.9, arcRadius 24.84, and the thicknesses come out as 2.5 (floor reached),
        // 4.05 and 2.97.
        const auto size = (float) juce::jmin (width, height) - 6.0f;
        const auto radius = size / 2.0f;
        const auto cx = (float) x + (float) width / 2.0f;
        const auto cy = (float) y + (float) height / 2.0f;
        const auto bodyRadius = 0.7f * radius;
        const auto arcRadius = 0.92f * radius;
        const auto trackThickness = juce::jmax (0.045f * size, 2.5f);
        const auto valueThickness = juce::jmax (0.075f * size, 4.0f);
        const auto pointerThickness = juce::jmax (0.055f * size, 2.5f);
        // Maps the 0 to 1 slider position linearly onto the arc; with start -2.5 and end 2.5
        // radians, position 0.5 gives angle 0.
        const auto angle = startAngle + position * (endAngle - startAngle);

        const auto body = juce::Rectangle<float> (2.0f * bodyRadius, 2.0f * bodyRadius)
                              .withCentre ({ cx, cy });

        // A radial gradient whose bright centre sits up and to the left of the knob's centre; a
        // disabled knob uses translucent variants of the same three stops.
        juce::ColourGradient shade (juce::Colour (enabled ? 0xff454a52 : 0xb23a4048),
                                    cx - 0.25f * bodyRadius, cy - 0.3f * bodyRadius,
                                    juce::Colour (enabled ? 0xff0e0e12 : 0xb20e1014),
                                    cx, cy + 1.05f * bodyRadius, true);
        shade.addColour (0.55, juce::Colour (enabled ? 0xff25282e : 0xb21f2228));
        g.setGradientFill (shade);
        g.fillEllipse (body);

        g.setColour (juce::Colour (0xff0a0c10));
        g.drawEllipse (body, 1.5f);

        g.setColour (juce::Colour (enabled ? 0x8c3a4048 : 0x403a4048));
        // A thin inner ring at 0.8 of the body radius, since the diameter passed is 1.6 ×
        // bodyRadius.
        g.drawEllipse (body.withSizeKeepingCentre (1.6f * bodyRadius, 1.6f * bodyRadius), 0.7f);

        const juce::PathStrokeType trackStroke (trackThickness, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded);
        juce::Path track;
        // Arc angles here are measured clockwise from 12 o'clock, the same convention the slider's
        // start and end angles use.
        track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
        g.setColour (juce::Colour (enabled ? 0xff2a2e35 : 0x802a2e35));
        g.strokePath (track, trackStroke);

        juce::Path value;
        // The value arc runs from the start angle to the current angle; at position 0 it has zero
        // length.
        value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
        g.setColour (enabled ? fill : juce::Colour (0xff5a6068));
        g.strokePath (value, juce::PathStrokeType (valueThickness, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));

        // cos and sin measure from 3 o'clock, so a quarter turn is subtracted: angle 0 gives c =
        // 0, s = -1, a pointer straight up, because y grows downward.
        const auto b = angle - juce::MathConstants<float>::halfPi;
        const auto c = std::cos (b);
        const auto s = std::sin (b);
        g.setColour (juce::Colour (enabled ? 0xffe0e3e8 : 0xff5a6068));
        g.drawLine (cx + 0.42f * bodyRadius * c, cy + 0.42f * bodyRadius * s,
                    cx + 0.92f * bodyRadius * c, cy + 0.92f * bodyRadius * s, pointerThickness);
    }

    juce::Label* createSliderTextBox (juce::Slider& slider) override
    {
        // The base class builds the label; only its colours are changed here.
        auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
        // The TextEditor ids are set as well as the Label ids because the label copies them onto
        // the editor it opens while the value is being typed.
        label->setColour (juce::Label::backgroundColourId, juce::Colour (panelColour));
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (panelColour));
        label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x80e0623a));

        // Taken from the slider rather than from the table, so a text colour set on one slider
        // reaches both its label and its editor.
        const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
        label->setColour (juce::Label::textColourId, text);
        label->setColour (juce::TextEditor::textColourId, text);
        return label;
    }
};

} // namespace

// Built on first use rather than during static initialisation: the framework's
// own colour constants, which the base class reads, live in another translation
// unit and may not exist yet while the module loads. It is destroyed when the
// module unloads, after the last editor is gone.
juce::LookAndFeel& Quorvix::getSharedLookAndFeel() noexcept
{
    static QuorvixLookAndFeel sharedLookAndFeel;
    return sharedLookAndFeel;
}
