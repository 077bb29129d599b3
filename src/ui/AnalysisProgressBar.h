#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A thin strip that follows one analysis run: "Ready" while idle, the capture
// progress after "Analyse", then "Done" for 24 of its own ticks. Its owner feeds
// it; it never reaches the processor.
class AnalysisProgressBar : public juce::Component, public juce::Timer
{
public:
    enum State : int
    {
        idle = 0,
        running = 1,
        done = 2
    };

    static constexpr int doneHoldTicks = 24;

    AnalysisProgressBar() = default;

    void start();
    void setProgress (float p);
    void markDone();

    int getState() const noexcept { return state; }
    float getProgress() const noexcept { return progress; }
    int getHoldTicks() const noexcept { return holdTicks; }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

private:
    int state = idle;
    float progress = 0.0f;
    int holdTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisProgressBar)
};
