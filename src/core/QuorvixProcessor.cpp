/*
 * Builds the five float parameters and accepts only a stereo-in, stereo-out layout. Each block
 * goes first to the capture and the input spectrum, then through the tone chain with the current
 * parameter values and Apply's peak cut, and finally to the output spectrum. State is saved as the
 * parameter tree with the target mode added as a property. On restore, the text must pass a check
 * and the values are cleaned before they replace the state.
 */
#include "core/QuorvixProcessor.h"

#include "core/RestoredState.h"

#include "ui/QuorvixEditor.h"

namespace
{
// Describes one parameter so that the layout can be built in a single loop. id refers to the
// inline ParameterID constants.
struct ParameterRow
{
    const juce::ParameterID& id;
    const char* name;
    float start;
    float end;
    float defaultValue;
    const char* label;
    juce::String (*text) (float, int);
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QuorvixProcessor::createParameterLayout()
{
    const ParameterRow rows[] = {
        { kParamMud, "Mud", 0.0f, 100.0f, 0.0f, "%", percentText },
        { kParamTightness, "Tightness", 0.0f, 100.0f, 0.0f, "%", percentText },
        { kParamFocus, "Focus", 0.0f, 100.0f, 50.0f, "%", percentText },
        { kParamMix, "Mix", 0.0f, 100.0f, 100.0f, "%", percentText },
        { kParamOutputGain, "Output Gain", -24.0f, 12.0f, 0.0f, "dB", decibelText },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : rows)
    {
        const auto attributes = juce::AudioParameterFloatAttributes()
                                    .withLabel (row.label)
                                    .withStringFromValueFunction (row.text);
        // Values step in tenths with a linear skew of 1.0, matching the single decimal that the
        // text functions show.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            row.id, row.name, juce::NormalisableRange<float> (row.start, row.end, 0.1f, 1.0f),
            row.defaultValue, attributes));
    }
    return layout;
}

QuorvixProcessor::QuorvixProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("QuorvixVeldspar"), createParameterLayout())
{
    mudValue = parameters.getRawParameterValue (kParamMud.getParamID());
    tightnessValue = parameters.getRawParameterValue (kParamTightness.getParamID());
    focusValue = parameters.getRawParameterValue (kParamFocus.getParamID());
    mixValue = parameters.getRawParameterValue (kParamMix.getParamID());
    outputGainValue = parameters.getRawParameterValue (kParamOutputGain.getParamID());
}

QuorvixProcessor::~QuorvixProcessor() = default;

// Only stereo in to stereo out is accepted; any other layout, mono included, is refused.
bool QuorvixProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

void QuorvixProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A negative block size is clamped to zero before the unsigned cast, and the chain is sized
    // for the input channel count.
    toneChain.prepare ({ sampleRate, (juce::uint32) juce::jmax (0, samplesPerBlock),
                         (juce::uint32) getTotalNumInputChannels() });
    analyser.prepare (sampleRate, 2.0);
    beforeSpectrum.prepare (sampleRate);
    afterSpectrum.prepare (sampleRate);
}

void QuorvixProcessor::releaseResources()
{
    // The spectra keep their state here; their prepare clears it at the next prepareToPlay.
    toneChain.resetStates();
    analyser.reset();
}

void QuorvixProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Capture and the input spectrum see the block as it arrived.
    analyser.pushBlock (buffer);
    beforeSpectrum.pushBlock (buffer);

    // The five raw parameter values are looked up once at construction; reading
    // them here is one atomic load each.
    const auto mud = mudValue->load (std::memory_order_relaxed);
    const auto tightness = tightnessValue->load (std::memory_order_relaxed);
    const auto focus = focusValue->load (std::memory_order_relaxed);
    const auto mix = mixValue->load (std::memory_order_relaxed);
    const auto outputGain = outputGainValue->load (std::memory_order_relaxed);

    toneChain.process (buffer, mud, tightness, focus, mix, outputGain,
                       peakCutFrequency.load (std::memory_order_relaxed),
                       peakCutGainDb.load (std::memory_order_relaxed),
                       peakCutQ.load (std::memory_order_relaxed));

    // Fed after the tone chain has changed the buffer in place, so this spectrum shows the
    // processed signal.
    afterSpectrum.pushBlock (buffer);
}

juce::AudioProcessorEditor* QuorvixProcessor::createEditor()
{
    return new QuorvixEditor (*this);
}

void QuorvixProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    // The target mode is carried as a property of the parameter tree, which restoredTargetMode
    // reads back.
    state.setProperty ("targetMode", targetMode.load (std::memory_order_relaxed), nullptr);

    // Cleared first, so if no XML can be made the host receives an empty block.
    destData.reset();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorvixProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Only a block with the XML header that fails the text check is refused here. Anything else
    // goes on to getXmlFromBinary, which rejects what it cannot read.
    if (! Quorvix::isSafeStateText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // Only the parameters' values, cleaned, become the state: a host's block may
    // hold text that would not save back as it came, or no number at all.
    parameters.replaceState (Quorvix::cleanRestoredState (tree, parameters));
    // A missing or unreadable target mode reads as 0, and values above 3 become 3.
    targetMode.store (Quorvix::restoredTargetMode (tree), std::memory_order_relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvixProcessor();
}
