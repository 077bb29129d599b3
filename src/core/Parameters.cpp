/*
 * Formats parameter values with one decimal and a unit suffix, such as "12.5 %".
 */
#include "core/Parameters.h"

juce::String percentText (float value, int /*maximumLength*/)
{
    return juce::String (static_cast<double> (value), 1) + " %";
}

juce::String decibelText (float value, int /*maximumLength*/)
{
    return juce::String (static_cast<double> (value), 1) + " dB";
}
