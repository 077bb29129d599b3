#pragma once

#include <juce_graphics/juce_graphics.h>

// The named ARGB colours the editor and its views share. Plain numbers rather
// than juce::Colour objects, so that the look-and-feel's static instance can
// use them during static initialisation.
namespace Quorvix::Palette
{
inline constexpr juce::uint32 accentColour = 0xffe0623a;
inline constexpr juce::uint32 backgroundColour = 0xff0c0c10;
inline constexpr juce::uint32 panelColour = 0xff0e0e12;
inline constexpr juce::uint32 boxColour = 0xff0c0c12;
inline constexpr juce::uint32 outlineColour = 0xff1e1e26;
inline constexpr juce::uint32 insetColour = 0xff060608;
inline constexpr juce::uint32 frameColour = 0xff141420;
inline constexpr juce::uint32 wellColour = 0xff0a0a0e;
inline constexpr juce::uint32 dimTextColour = 0xff555568;
inline constexpr juce::uint32 mutedTextColour = 0xff888899;
inline constexpr juce::uint32 textColour = 0xffaaaacc;
inline constexpr juce::uint32 hotColour = 0xffd85a30;
inline constexpr juce::uint32 lightAccentColour = 0xfff0997b;
inline constexpr juce::uint32 deepAccentColour = 0xff993c1d;
inline constexpr juce::uint32 darkAccentColour = 0xff712b13;
inline constexpr juce::uint32 accentTextColour = 0xfff5c4b3;

inline juce::Colour colour (juce::uint32 argb) { return juce::Colour (argb); }
} // namespace Quorvix::Palette
