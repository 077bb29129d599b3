// The shared look-and-feel: its colour table and its four drawing overrides,
// checked on rendered components.
#include "UiTestSupport.h"

#include "ui/QuorvixLookAndFeel.h"

using namespace Quorvix::Testing;

namespace
{
juce::LookAndFeel& lookAndFeel()
{
    // Every call goes to the same shared instance; the colour table test below checks this by
    // comparing the addresses of two calls.
    return Quorvix::getSharedLookAndFeel();
}

// Installs the shared look-and-feel on a component for the length of a test.
template <typename ComponentType>
struct Styled : ComponentType
{
    // Forwards any constructor arguments to the wrapped component, so a slider can be built with
    // its style and text-box position and still get the look-and-feel.
    template <typename... Args>
    explicit Styled (Args&&... args) : ComponentType (std::forward<Args> (args)...)
    {
        this->setLookAndFeel (&lookAndFeel());
    }
    // Removes the look-and-feel before the base component's destructor runs, so each component is
    // detached from the shared instance when it goes away.
    ~Styled() override { this->setLookAndFeel (nullptr); }
};
} // namespace

TEST (LookAndFeel, ColourTableReplacesTheFrameworkColours)
{
    const std::pair<int, juce::uint32> table[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff0c0c10 },
        { juce::Slider::rotarySliderFillColourId, 0xffe0623a },
        { juce::Slider::rotarySliderOutlineColourId, 0xff1e1e28 },
        { juce::Slider::thumbColourId, 0xffe0623a },
        { juce::Slider::textBoxTextColourId, 0xffffffff },
        { juce::Slider::textBoxBackgroundColourId, 0xff0e0e12 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0x4ce0623a },
        { juce::TextEditor::backgroundColourId, 0xff0e0e12 },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x80e0623a },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::TextEditor::highlightColourId, 0x4ce0623a },
        { juce::Label::textColourId, 0xffaaaacc },
        { juce::TextButton::buttonColourId, 0xff0c0c12 },
        { juce::TextButton::buttonOnColourId, 0xff993c1d },
        { juce::TextButton::textColourOffId, 0xff888899 },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xff0a0a0e },
        { juce::ComboBox::outlineColourId, 0xff1e1e26 },
        { juce::ComboBox::textColourId, 0xffddddee },
        { juce::ComboBox::arrowColourId, 0xff555568 },
        { juce::PopupMenu::backgroundColourId, 0xff0e0e12 },
        { juce::PopupMenu::textColourId, 0xffddddee },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff712b13 },
        { juce::PopupMenu::highlightedTextColourId, 0xfff5c4b3 },
        { juce::ProgressBar::backgroundColourId, 0xff0a0a0e },
        { juce::ProgressBar::foregroundColourId, 0xff993c1d },
    };
    // Each id is looked up on the look-and-feel itself, not on a component, and the id is printed
    // in hex on a mismatch.
    for (const auto& [id, argb] : table)
        EXPECT_EQ (lookAndFeel().findColour (id).getARGB(), argb) << "colour id 0x" << std::hex << id;

    EXPECT_EQ (&Quorvix::getSharedLookAndFeel(), &lookAndFeel()) << "one shared instance";
}

//==============================================================================
TEST (LookAndFeel, ButtonFillFollowsToggleHoverAndPress)
{
    struct Case
    {
        const char* name;
        bool toggled;
        juce::Button::ButtonState state;
        juce::Colour fill;
    };
    const auto base = juce::Colour (0xff0c0c12);
    // Hovered and pressed are the base colour brightened by 0.08 and 0.2. The toggled case uses
    // the button-on colour from the table, which the fill takes instead of the base.
    const Case cases[] = {
        { "normal", false, juce::Button::buttonNormal, base },
        { "hovered", false, juce::Button::buttonOver, base.brighter (0.08f) },
        { "pressed", false, juce::Button::buttonDown, base.brighter (0.2f) },
        { "toggled on", true, juce::Button::buttonNormal, juce::Colour (0xff993c1d) },
    };
    for (const auto& c : cases)
    {
        // A fresh button per case, so the toggle state and button state from one case never carry
        // into the next.
        Styled<juce::TextButton> button;
        button.setSize (100, 30);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setState (c.state);
        // The centre pixel (50, 15) of the 100 x 30 button lies inside the fill, away from any
        // outline or corner.
        EXPECT_TRUE (pixelIs (render (button), 50, 15, c.fill.getARGB())) << c.name;
    }
    // Checks that the hover and press cases expect different colours, so the test can tell the two
    // states apart.
    EXPECT_NE (base.brighter (0.2f), base.brighter (0.08f));
}

TEST (LookAndFeel, ButtonOutlineOnlyWhenToggledOff)
{
    // Same fill colour in both states, so only the outline can differ.
    const auto edgeOf = [] (bool toggled)
    {
        Styled<juce::TextButton> button;
        button.setSize (100, 30);
        // Both colour ids are set to the same value, so the centre pixel is the same whether
        // toggled or not.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff993c1d));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff993c1d));
        button.setToggleState (toggled, juce::dontSendNotification);
        const auto image = render (button);
        EXPECT_TRUE (pixelIs (image, 50, 15, 0xff993c1d));
        // The pixel in the top row, where an outline would be drawn over the fill.
        return image.getPixelAt (50, 0);
    };
    const auto off = edgeOf (false);
    const auto on = edgeOf (true);
    EXPECT_NE (off, on);
    // When the button is toggled off, the top-edge pixel has less red than when it is toggled on.
    EXPECT_LT (off.getRed(), on.getRed()) << "the dark outline is drawn over the edge";
}

TEST (LookAndFeel, ButtonsOwnColourWinsAndDisabledLooksTheSame)
{
    Styled<juce::TextButton> apply;
    apply.setSize (100, 30);
    apply.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff712b13));
    // A colour set on the button itself replaces the table's button colour in the fill.
    EXPECT_TRUE (pixelIs (render (apply), 50, 15, 0xff712b13));

    Styled<juce::TextButton> enabled, disabled;
    for (auto* b : { &enabled, &disabled })
        b->setSize (100, 30);
    disabled.setEnabled (false);
    const auto a = render (enabled);
    const auto b = render (disabled);
    // Compares the centre, left edge and top edge pixels, covering the fill and both outline
    // positions.
    for (const auto& [x, y] : { std::pair { 50, 15 }, std::pair { 0, 15 }, std::pair { 50, 0 } })
        EXPECT_EQ (argbAt (a, x, y), argbAt (b, x, y)) << x << ", " << y;
}

//==============================================================================
TEST (LookAndFeel, ComboBoxIgnoresItsOwnColoursAndHasRoundEnds)
{
    Styled<juce::ComboBox> box;
    box.setSize (120, 24);
    box.addItem ("Mix Bus", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::red);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);

    const auto image = render (box);
    // Pixel (114, 12) is inside the box near its right end. It shows the look-and-feel's
    // background colour even though all three of the box's own colour ids were set to red.
    EXPECT_TRUE (pixelIs (image, 114, 12, 0xff0a0a0e)) << "well colour, not red";
    // The red-like predicate finds no pixel anywhere in the image, so none of the three red
    // colours was used.
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) {
                   return c.getRed() > 150 && c.getGreen() < 60 && c.getBlue() < 60;
               }), 0);

    // The chevron, between 22 and 14 px from the right edge, in the dim text colour.
    EXPECT_GT (countColour (image, { 120 - 23, 8, 10, 8 }, 0xff555568, 30), 3);

    // Corner size 12 on a 24 px box: the corner pixel is outside the shape.
    EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 40);
    // On a 24 px box with corner size 12, the ends are half-circles. Pixel (1, 1) falls outside
    // the curve while the centre (12, 12) is fully opaque.
    EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 255);
}

//==============================================================================
namespace
{
// 60 x 60 knob without a text box: centre (30, 30), arc radius 24.84.
juce::Image renderKnob (double value, bool enabled = true, juce::uint32 ownFill = 0)
{
    // A rotary slider without a text box, so the whole 60 x 60 area is given to the knob.
    Styled<juce::Slider> knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 10.0);
    knob.setValue (value, juce::dontSendNotification);
    knob.setSize (60, 60);
    knob.setEnabled (enabled);
    // An ownFill of 0 means no colour is set on the knob, so the look-and-feel's fill is used.
    if (ownFill != 0)
        knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (ownFill));
    return render (knob);
}

// Pixel (54, 29) is about 24 px right of the centre (30, 30), so it lies on the arc at its
// rightmost point.
constexpr int arcRightX = 54, arcRightY = 29; // on the arc, pointing right
} // namespace

TEST (LookAndFeel, KnobValueArcTrackAndPointer)
{
    struct Case
    {
        const char* name;
        double value;
        bool enabled;
        juce::uint32 ownFill;
        juce::uint32 arcRight;
    };
    // At value 5 the arc only reaches the top, so the right side still shows the track colour. At
    // value 10 it shows the accent, or the knob's own fill if one is set. When disabled, it shows
    // grey even though an own fill is set.
    const Case cases[] = {
        { "half way: the right side is still track", 5.0, true, 0, 0xff2a2e35 },
        { "full: value arc in the accent", 10.0, true, 0, 0xffe0623a },
        { "full with its own fill colour", 10.0, true, 0xff4a7aaa, 0xff4a7aaa },
        { "disabled: grey value arc", 10.0, false, 0xff4a7aaa, 0xff5a6068 },
    };
    // A tolerance of 2 per channel allows small rendering differences along the curved arc.
    for (const auto& c : cases)
        EXPECT_TRUE (pixelIs (renderKnob (c.value, c.enabled, c.ownFill), arcRightX, arcRightY, c.arcRight, 2)) << c.name;

    // Half way the pointer stands straight up, 7.9 to 17.4 px above the centre.
    EXPECT_TRUE (pixelIs (renderKnob (5.0), 30, 18, 0xffe0e3e8, 2));
    // When the knob is disabled, the pointer is drawn in the same grey as the disabled value arc.
    EXPECT_TRUE (pixelIs (renderKnob (5.0, false), 30, 18, 0xff5a6068, 2));

    // At zero there is no value arc beyond its start (lower left).
    const auto empty = renderKnob (0.0);
    // Region {0, 0, 60, 30} is the upper half of the knob. At zero it has no accent pixels, with a
    // tolerance of 40.
    EXPECT_EQ (countColour (empty, { 0, 0, 60, 30 }, 0xffe0623a, 40), 0);
    // At full value, the upper half holds more than 40 accent pixels, which shows that the same
    // region does detect a drawn arc.
    EXPECT_GT (countColour (renderKnob (10.0), { 0, 0, 60, 30 }, 0xffe0623a, 40), 40);
}

TEST (LookAndFeel, SliderTextBoxTakesTheSlidersTextColour)
{
    // Returns the slider's first Label child, or nullptr if the slider has none.
    const auto textBoxOf = [] (juce::Slider& slider) -> juce::Label*
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    };

    // These are plain sliders rather than Styled, because the look-and-feel is set inside the loop
    // and the text box is read after that.
    juce::Slider plain (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    juce::Slider blue (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    blue.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff4a7aaa));

    const std::pair<juce::Slider*, juce::uint32> cases[] = { { &plain, 0xffffffff }, { &blue, 0xff4a7aaa } };
    for (const auto& [slider, text] : cases)
    {
        // The text box's colours are checked right after the look-and-feel is set on the slider.
        slider->setLookAndFeel (&lookAndFeel());
        auto* box = textBoxOf (*slider);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), text);
        EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), text);
        // The background and outline colours are the same for both sliders. Only the text colour
        // follows the slider's own textBoxTextColourId.
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), 0xff0e0e12u);
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getAlpha(), 0);
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff0e0e12u);
        EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);
        EXPECT_EQ (box->findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0x80e0623au);
        // Detached again before the sliders, which live outside the loop, are destroyed.
        slider->setLookAndFeel (nullptr);
    }
}
