#pragma once

#include <juce_graphics/juce_graphics.h>

// The only place that knows how this JUCE version builds fonts and measures
// text. Views ask for "the default typeface at this height" and "the width of
// this text on one line"; when the framework gains font options and glyph
// arrangement widths, only this header changes.
namespace Quorvix
{
inline juce::Font fontOfHeight (float height, bool bold = false)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// Width of the text laid out on one line, trailing blanks included.
inline float stringWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
} // namespace Quorvix
