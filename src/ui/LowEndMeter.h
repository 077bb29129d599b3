#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quorvix
{
// One-row level meter: name, a bar over a dark track for -60..0 dB, a peak marker
// that holds for about two seconds and then falls, and the level as text. The
// level changes only through setLevel; the display follows on the meter's own
// 33 ms timer.
class LowEndMeter : public juce::Component, public juce::Timer
{
public:
    static constexpr float floorDb = -60.0f;
    static constexpr int peakHoldTicks = 60;
    static constexpr float peakFallPerTick = 0.5f;

    explicit LowEndMeter (juce::String name);

    void setLevel (float db);

    float getLevelDb() const noexcept { return levelDb; }
    float getPeakDb() const noexcept { return peakDb; }
    int getHoldTicks() const noexcept { return holdTicks; }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Bar colour for a fill fraction m = (level + 60) / 60.
    static juce::Colour barColour (float fraction) noexcept;

private:
    juce::String name;
    float levelDb = floorDb;
    float peakDb = floorDb;
    int holdTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowEndMeter)
};
} // namespace Quorvix
