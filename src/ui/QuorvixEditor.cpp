#include "ui/QuorvixEditor.h"

#include "core/QuorvixProcessor.h"

QuorvixEditor::QuorvixEditor (QuorvixProcessor& processor)
    : juce::AudioProcessorEditor (processor), processorRef (processor)
{
    setResizable (false, false);
    setSize (880, 560);
}

QuorvixEditor::~QuorvixEditor() = default;

void QuorvixEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0c0c10));
}
