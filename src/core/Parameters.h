#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The five automatable parameters. The processor, Apply and the editor's knobs
// all address them through these identifiers.
inline const juce::ParameterID kParamMud { "mud", 1 };
inline const juce::ParameterID kParamTightness { "tightness", 1 };
inline const juce::ParameterID kParamFocus { "focus", 1 };
inline const juce::ParameterID kParamMix { "mix", 1 };
inline const juce::ParameterID kParamOutputGain { "outputGain", 1 };

// Value texts carry their own unit and exactly one decimal; the maximum length
// a host passes is ignored.
juce::String percentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);
