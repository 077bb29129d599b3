#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

// Coefficient makers of the three filters. Each returns a new reference-counted
// object, so they are for use off the audio thread; the chain itself computes the
// same numbers with the array forms below and copies them into its filters.
juce::dsp::IIR::Coefficients<float>::Ptr makeMudPeak (float mud, float focus, double sampleRate);
juce::dsp::IIR::Coefficients<float>::Ptr makeTightnessShelf (float tightness, double sampleRate, float frequency);
juce::dsp::IIR::Coefficients<float>::Ptr makePeakFromDecibels (float frequency, float gainDb, float q, double sampleRate);

// Allocation-free forms of the makers above: same formulas, coefficients by value.
std::array<float, 6> mudPeakArray (float mud, float focus, double sampleRate);
std::array<float, 6> tightnessShelfArray (float tightness, double sampleRate, float frequency);
std::array<float, 6> peakFromDecibelsArray (float frequency, float gainDb, float q, double sampleRate);

// The filters of one channel, run in the order peakCut -> mud -> tightness.
struct ChannelFilterSet
{
    juce::dsp::IIR::Filter<float> mudFilter;
    juce::dsp::IIR::Filter<float> tightnessShelf;
    juce::dsp::IIR::Filter<float> peakCutFilter;
};

// The audio path: for up to two channels a sub-peak cut, a 250 Hz mud cut and a
// tightness low shelf in series, then the dry/wet blend and the output gain. All
// settings are smoothed here; coefficients follow the smoothed values every 32
// samples. Allocation-free after construction.
class ToneChain
{
public:
    static constexpr int coefficientUpdateInterval = 32;
    static constexpr int maxDryBlock = 4096;

    ToneChain();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void resetStates();
    void process (juce::AudioBuffer<float>& buffer,
                  float mud, float tightness, float focus, float mix, float outputGainDb,
                  float peakCutFrequency, float peakCutGainDb, float peakCutQ);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    const ChannelFilterSet& getChannelFilters (int channel) const { return channelFilters[(size_t) channel]; }

private:
    void flattenFilters();
    void processChunk (juce::AudioBuffer<float>& buffer, int count, int start, int length);
    void clearNonFiniteStates (int count, const std::array<float, 2>& lastWet);

    std::array<ChannelFilterSet, 2> channelFilters;

    juce::SmoothedValue<float> mudSmoother;
    juce::SmoothedValue<float> tightnessSmoother;
    juce::SmoothedValue<float> focusSmoother;
    juce::SmoothedValue<float> mixSmoother;
    juce::SmoothedValue<float> outputGainSmoother;
    juce::SmoothedValue<float> peakCutFrequencySmoother;
    juce::SmoothedValue<float> peakCutGainSmoother;
    juce::SmoothedValue<float> peakCutQSmoother;

    double sampleRate = 44100.0;
    int numChannels = 2;

    std::array<std::array<float, maxDryBlock>, 2> dry {};
};
