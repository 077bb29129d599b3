#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

// Coefficient makers of the three filters. Each returns a new reference-counted
// object, so they are for use off the audio thread; the chain itself computes the
// same numbers with the array forms below and copies them into its filters.
// Every frequency is held at no more than 0.45 x the sample rate, so that very
// low sample rates still give stable filters.
juce::dsp::IIR::Coefficients<float>::Ptr makeMudPeak (float mud, float focus, double sampleRate);
juce::dsp::IIR::Coefficients<float>::Ptr makeTightnessShelf (float tightness, double sampleRate, float frequency);
juce::dsp::IIR::Coefficients<float>::Ptr makePeakFromDecibels (float frequency, float gainDb, float q, double sampleRate);

// Allocation-free forms of the makers above: same formulas, coefficients by value.
std::array<float, 6> mudPeakArray (float mud, float focus, double sampleRate);
std::array<float, 6> tightnessShelfArray (float tightness, double sampleRate, float frequency);
std::array<float, 6> peakFromDecibelsArray (float frequency, float gainDb, float q, double sampleRate);

// The filters of one channel, run in the order peakCut -> mud -> tightness. The
// chain keeps their coefficient objects up to date (they are what a reader sees);
// the filtering itself runs on the chain's own two-channel biquad lanes, which
// hold the same normalised coefficients.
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
    // The three filters in processing order.
    enum Stage { peakCutStage, mudStage, shelfStage, numStages };

    // One biquad stage for both channels, structure of arrays: b0 b1 b2 a1 a2
    // (normalised, a0 = 1) and the two state values, one entry per channel.
    struct BiquadLanes
    {
        std::array<std::array<float, 2>, 5> c {};
        std::array<float, 2> s1 {}, s2 {};
    };

    // The arguments a coefficient set was last made from, as bit patterns: the
    // makers are pure functions of them and of the sample rate, so equal keys
    // mean equal coefficients.
    using Key = std::array<std::uint32_t, 3>;

    struct Segment
    {
        std::array<float*, 2> channels;
        std::array<const float*, 2> dry;
        int length;
    };

    void flattenFilters();
    void processChunk (juce::AudioBuffer<float>& buffer, int count, int start, int length);
    void updateCoefficients (int count, float mudNow, float tightnessNow, float focusNow, float f, float g, float q);
    template <typename Make>
    void updateStage (Stage stage, int count, const Key& key, Make&& make);
    void setStage (Stage stage, int channel, const std::array<float, 6>& values);
    void fillBlendFactors (int length);
    template <int lanes>
    void filterSegment (const Segment& segment, std::array<float, 2>& lastWet);
    void clearNonFiniteStates (int count, const std::array<float, 2>& lastWet);

    static juce::dsp::IIR::Filter<float>& filterOf (ChannelFilterSet& set, Stage stage);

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

    std::array<BiquadLanes, numStages> stages;
    std::array<std::array<Key, 2>, numStages> stageKeys {};
    std::array<std::array<bool, 2>, numStages> stageKeyValid {};

    // The output gain factor of the last gain value it was computed for.
    std::uint32_t factorGainDbBits = 0; // 0 dB
    float factor = 1.0f;

    std::array<float, coefficientUpdateInterval> mixFactors {};
    std::array<float, coefficientUpdateInterval> outFactors {};
    std::array<std::array<float, maxDryBlock>, 2> dry {};
};
