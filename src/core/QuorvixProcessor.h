#pragma once

#include "analysis/AnalysisResult.h"
#include "core/Parameters.h"
#include "core/ToneChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The plug-in's processor: owns the parameters, the audio path, the capture and
// spectra, the chosen target material, the sub-peak cut that Apply sets and the
// texts the editor shows.
class QuorvixProcessor : public juce::AudioProcessor
{
public:
    QuorvixProcessor();
    ~QuorvixProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Quorvix Veldspar"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    Quorvix::TargetMode getTargetMode() const noexcept
    {
        return static_cast<Quorvix::TargetMode> (targetMode.load (std::memory_order_relaxed));
    }
    void setTargetMode (Quorvix::TargetMode mode) noexcept
    {
        targetMode.store (static_cast<int> (mode), std::memory_order_relaxed);
    }

    juce::AudioProcessorValueTreeState parameters;

private:
    ToneChain toneChain;

public:
    // Written on the message thread (editor, state restore, Apply), read by the
    // audio thread once per block: single relaxed loads and stores.
    std::atomic<int> targetMode { static_cast<int> (Quorvix::TargetMode::mixBus) };
    std::atomic<float> peakCutFrequency { 0.0f };
    std::atomic<float> peakCutGainDb { 0.0f };
    std::atomic<float> peakCutQ { 1.4f };

private:
    std::atomic<float>* mudValue = nullptr;
    std::atomic<float>* tightnessValue = nullptr;
    std::atomic<float>* focusValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvixProcessor)
};
