#pragma once

#include "ui/AnalysisPanel.h"
#include "ui/AnalysisProgressBar.h"
#include "ui/SpectrumView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuorvixProcessor;

// A rotary knob with its caption above it.
struct LabelledKnob
{
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow };
    juce::Label label;
};

// The plug-in's window, fixed at 880 x 560: five knobs along the bottom, the
// spectrum with its progress strip on the left, the analysis panel on the
// right. Its 33 ms timer is the only place where the message thread pulls from
// the processor: it finishes analyses, and moves results, texts and spectra
// into the views.
class QuorvixEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int windowWidth = 880;
    static constexpr int windowHeight = 560;

    explicit QuorvixEditor (QuorvixProcessor& processor);
    ~QuorvixEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void configureKnob (LabelledKnob& knob, const juce::String& caption);
    void layoutKnobCell (LabelledKnob& knob, juce::Rectangle<int> cell);

    QuorvixProcessor& processorRef;

    LabelledKnob mudKnob;
    LabelledKnob tightnessKnob;
    LabelledKnob focusKnob;
    LabelledKnob mixKnob;
    LabelledKnob outputKnob;

    // Declared after the knobs so that they are released before their sliders.
    std::unique_ptr<Attachment> mudAttachment;
    std::unique_ptr<Attachment> tightnessAttachment;
    std::unique_ptr<Attachment> focusAttachment;
    std::unique_ptr<Attachment> mixAttachment;
    std::unique_ptr<Attachment> outputAttachment;

    Quorvix::AnalysisPanel analysisPanel;
    AnalysisProgressBar progressBar;
    Quorvix::SpectrumView spectrumView;

    // Layout cache, written only by resized.
    juce::Rectangle<int> spectrumArea;
    juce::Rectangle<int> plotArea;
    juce::Rectangle<int> panelArea;
    juce::Rectangle<int> knobArea;
    std::array<juce::Rectangle<int>, 5> knobCells;

    // Tests reach the children and the layout cache through this.
    friend struct QuorvixEditorAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvixEditor)
};
