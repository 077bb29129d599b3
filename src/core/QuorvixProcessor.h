#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/LowEndAnalyser.h"
#include "analysis/SpectrumAnalyser.h"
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

    // Analysis interface, message thread only. runAnalysis finishes the capture
    // for the current target and stores the explanation; the getters return copies.
    void runAnalysis();
    float getAnalysisProgress() const noexcept;
    Quorvix::AnalysisResult getAnalysisResult() const;
    juce::String getExplanationText() const;
    juce::String getApplyMessage() const;
    void clearApplyMessage();

    // Writes the last result's suggestions into "mud", "tightness", "focus" and
    // "mix" (notifying the host), sets the sub-peak cut and stores the apply
    // message. Does nothing before the first finished analysis. Message thread.
    void applySuggestions();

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
    // Capture and analysis of the unprocessed input, and the "Before"/"After"
    // spectra. The audio thread feeds them in processBlock; the editor's timer
    // reads them (analysisDone, fetchFrame) on the message thread.
    Quorvix::LowEndAnalyser analyser;
    Quorvix::SpectrumAnalyser beforeSpectrum;
    Quorvix::SpectrumAnalyser afterSpectrum;

    // Written on the message thread (editor, state restore, Apply), read by the
    // audio thread once per block: single relaxed loads and stores.
    std::atomic<int> targetMode { static_cast<int> (Quorvix::TargetMode::mixBus) };
    std::atomic<float> peakCutFrequency { 0.0f };
    std::atomic<float> peakCutGainDb { 0.0f };
    std::atomic<float> peakCutQ { 1.4f };

private:
    // Guards the two texts; held only around one copy or assignment.
    juce::ReadWriteLock textLock;
    juce::String explanationText;
    juce::String applyMessage;

    std::atomic<float>* mudValue = nullptr;
    std::atomic<float>* tightnessValue = nullptr;
    std::atomic<float>* focusValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvixProcessor)
};
