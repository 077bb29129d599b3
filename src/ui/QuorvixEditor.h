#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorvixProcessor;

// The plug-in's window: fixed at 880 x 560.
class QuorvixEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuorvixEditor (QuorvixProcessor& processor);
    ~QuorvixEditor() override;

    void paint (juce::Graphics& g) override;

private:
    QuorvixProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvixEditor)
};
