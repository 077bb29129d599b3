#pragma once

#include "analysis/AnalysisResult.h"
#include "ui/LowEndMeter.h"
#include "ui/ScrollingLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Quorvix
{
juce::Colour classColour (int lowEndClass) noexcept;
juce::Colour confidenceColour (int confidence) noexcept;

// The right-hand column of the editor: target choice, band meters, the result
// card with its scrolling detail line, the four suggested values, the
// explanation with the apply message laid over it, and "Analyse" / "Apply".
// It holds no analysis logic: the owner installs the callbacks and pushes
// copies of the result and texts in on every tick.
class AnalysisPanel : public juce::Component, public juce::Timer
{
public:
    // The apply message, shown over the bottom of the explanation for six
    // seconds and then faded out over 1.2 s. Clicks pass through it.
    class ResultBanner : public juce::Component, public juce::Timer
    {
    public:
        using Clock = juce::int64 (*)();

        static constexpr juce::int64 opaqueMs = 6000;
        static constexpr juce::int64 fadeMs = 1200;

        ResultBanner();
        ~ResultBanner() override = default;

        void show (const juce::String& text);

        // Opacity of the banner at a given time since show: 1 up to 6000 ms,
        // then a linear fade to 0 at 7200 ms.
        static float alphaAt (juce::int64 elapsedMs) noexcept;

        const juce::String& getMessage() const noexcept { return message; }
        juce::int64 getShownAtMs() const noexcept { return shownAtMs; }

        // Tests replace the wall clock here; the default is the real one.
        void setClock (Clock newClock) noexcept { clock = newClock; }

        void paint (juce::Graphics& g) override;
        void timerCallback() override;

    private:
        juce::String message;
        juce::int64 shownAtMs = 0;
        Clock clock = [] { return juce::Time::currentTimeMillis(); };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultBanner)
    };

    static constexpr const char* alreadyAppliedMessage =
        "Settings were already close to the suggested values. No significant change applied.";
    static constexpr const char* alreadyAppliedBanner = "Already at the suggested settings - nothing to change.";

    AnalysisPanel();
    ~AnalysisPanel() override;

    void setResult (const AnalysisResult& r, float progress);
    void setExplanation (const juce::String& explanation, const juce::String& applyMessage);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    int getSeparatorY() const noexcept { return separatorY; }
    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }
    const std::array<juce::Rectangle<int>, 4>& getBoxBounds() const noexcept { return boxBounds; }
    const AnalysisResult& getResult() const noexcept { return result; }
    double getProgressValue() const noexcept { return progressValue; }
    const juce::String& getLastApplyMessage() const noexcept { return lastApplyMessage; }
    bool isApplyRequested() const noexcept { return applyRequested; }

    std::function<void()> onAnalyse;
    std::function<void()> onApply;
    std::function<void (TargetMode)> onTargetModeChanged;

    // The children stay reachable so that the owner can set the mode box and
    // tests can read what each one shows.
    juce::Label modeLabel;
    juce::ComboBox modeBox;
    LowEndMeter subMeter { "Sub" };
    LowEndMeter mudMeter { "Mud" };
    LowEndMeter refMeter { "Mid Ref" };

private:
    double progressValue = 0.0; // declared before the bar, which reads it while it is built

public:
    juce::ProgressBar progressBar { progressValue };
    juce::Label statusLabel { {}, "--" };
    ScrollingLabel detailLine;
    juce::Label confidenceLabel { {}, "--" };
    juce::TextEditor explanationEditor;
    ResultBanner banner;

private:
    juce::String lastApplyMessage;
    bool applyRequested = false;

public:
    std::array<juce::Label, 4> valueLabels;
    juce::TextButton analyseButton { "Analyse" };
    juce::TextButton applyButton { "Apply" };

private:
    AnalysisResult result;
    int separatorY = 50;
    juce::Rectangle<int> cardBounds;
    std::array<juce::Rectangle<int>, 4> boxBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisPanel)
};
} // namespace Quorvix
