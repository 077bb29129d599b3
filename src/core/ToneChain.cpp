#include "core/ToneChain.h"

#include "analysis/FilterFrequency.h"

#include <bit>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Quorvix::heldBelowNyquist;

float decibelsToGain (float gainDb)
{
    return juce::Decibels::decibelsToGain (gainDb);
}

float shelfCorner (float frequency)
{
    return frequency <= 0.0f ? 80.0f : juce::jlimit (40.0f, 120.0f, frequency);
}

Coefficients::Ptr toCoefficients (const std::array<float, 6>& values)
{
    return new Coefficients (values);
}

float outputFactor (float gainDb)
{
    return gainDb > -100.0f ? std::pow (10.0f, 0.05f * gainDb) : 0.0f;
}

// Advances a smoother by n samples exactly as n calls of getNextValue would
// (skip() takes a shortcut that rounds differently). A smoother at rest does
// not change, so it costs nothing then.
void advance (juce::SmoothedValue<float>& smoother, int n)
{
    for (int i = 0; i < n && smoother.isSmoothing(); ++i)
        smoother.getNextValue();
}
} // namespace

std::array<float, 6> mudPeakArray (float mud, float focus, double sampleRate)
{
    const auto gainDb = -15.0f * mud / 100.0f;
    const auto q = 0.5f + 3.5f * focus / 100.0f;
    return ArrayCoefficients::makePeakFilter (sampleRate, heldBelowNyquist (250.0f, sampleRate), q,
                                              decibelsToGain (gainDb));
}

std::array<float, 6> tightnessShelfArray (float tightness, double sampleRate, float frequency)
{
    const auto gainDb = -15.0f * tightness / 100.0f;
    return ArrayCoefficients::makeLowShelf (sampleRate, heldBelowNyquist (shelfCorner (frequency), sampleRate), 0.707f,
                                            decibelsToGain (gainDb));
}

std::array<float, 6> peakFromDecibelsArray (float frequency, float gainDb, float q, double sampleRate)
{
    const auto factor = std::abs (gainDb) < 0.01f ? 1.0f : decibelsToGain (gainDb);
    return ArrayCoefficients::makePeakFilter (sampleRate, heldBelowNyquist (frequency, sampleRate), q, factor);
}

Coefficients::Ptr makeMudPeak (float mud, float focus, double sampleRate)
{
    return toCoefficients (mudPeakArray (mud, focus, sampleRate));
}

Coefficients::Ptr makeTightnessShelf (float tightness, double sampleRate, float frequency)
{
    return toCoefficients (tightnessShelfArray (tightness, sampleRate, frequency));
}

Coefficients::Ptr makePeakFromDecibels (float frequency, float gainDb, float q, double sampleRate)
{
    return toCoefficients (peakFromDecibelsArray (frequency, gainDb, q, sampleRate));
}

ToneChain::ToneChain()
{
    // The filters start second-order and flat, so that a block processed before the
    // first prepare does not resize their state (an allocation) on the audio thread.
    flattenFilters();
    resetStates();
}

juce::dsp::IIR::Filter<float>& ToneChain::filterOf (ChannelFilterSet& set, Stage stage)
{
    switch (stage)
    {
        case peakCutStage: return set.peakCutFilter;
        case mudStage:     return set.mudFilter;
        case shelfStage:
        case numStages:    break;
    }
    return set.tightnessShelf;
}

void ToneChain::setStage (Stage stage, int channel, const std::array<float, 6>& values)
{
    // The channel's filter normalises the coefficients (divides by a0) as it
    // always has; the lane takes its normalised numbers, so both filter alike.
    auto& coefficients = *filterOf (channelFilters[(size_t) channel], stage).coefficients;
    coefficients = values;
    const auto* raw = coefficients.getRawCoefficients();
    for (size_t i = 0; i < 5; ++i)
        stages[(size_t) stage].c[i][(size_t) channel] = raw[i];
}

void ToneChain::flattenFilters()
{
    const auto mudFlat = mudPeakArray (0.0f, 50.0f, sampleRate);
    const auto shelfFlat = tightnessShelfArray (0.0f, sampleRate, 80.0f);
    const auto peakFlat = peakFromDecibelsArray (45.0f, 0.0f, 1.4f, sampleRate);

    for (int c = 0; c < numChannels; ++c)
    {
        setStage (mudStage, c, mudFlat);
        setStage (shelfStage, c, shelfFlat);
        setStage (peakCutStage, c, peakFlat);
    }

    // The sample rate may have changed: the next update computes every set anew.
    stageKeyValid = {};
}

void ToneChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = juce::jmin ((int) spec.numChannels, 2);

    struct Start
    {
        juce::SmoothedValue<float>& smoother;
        double rampSeconds;
        float value;
    };

    for (auto& s : { Start { mudSmoother, 0.05, 0.0f },
                     Start { tightnessSmoother, 0.05, 0.0f },
                     Start { focusSmoother, 0.05, 50.0f },
                     Start { mixSmoother, 0.05, 100.0f },
                     Start { outputGainSmoother, 0.05, 0.0f },
                     Start { peakCutFrequencySmoother, 0.1, 0.0f },
                     Start { peakCutGainSmoother, 0.05, 0.0f },
                     Start { peakCutQSmoother, 0.05, 1.4f } })
    {
        s.smoother.reset (sampleRate, s.rampSeconds);
        s.smoother.setCurrentAndTargetValue (s.value);
    }

    flattenFilters();
    resetStates();
}

void ToneChain::resetStates()
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& set = channelFilters[(size_t) c];
        set.mudFilter.reset();
        set.tightnessShelf.reset();
        set.peakCutFilter.reset();

        for (auto& stage : stages)
            stage.s1[(size_t) c] = stage.s2[(size_t) c] = 0.0f;
    }
}

void ToneChain::process (juce::AudioBuffer<float>& buffer,
                         float mud, float tightness, float focus, float mix, float outputGainDb,
                         float peakCutFrequency, float peakCutGainDb, float peakCutQ)
{
    const auto count = juce::jmin (numChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    mudSmoother.setTargetValue (mud);
    tightnessSmoother.setTargetValue (tightness);
    focusSmoother.setTargetValue (focus);
    mixSmoother.setTargetValue (mix);
    outputGainSmoother.setTargetValue (outputGainDb);
    peakCutFrequencySmoother.setTargetValue (peakCutFrequency);
    peakCutGainSmoother.setTargetValue (peakCutGainDb);
    peakCutQSmoother.setTargetValue (peakCutQ);

    // Blocks longer than the dry scratch are handled as consecutive chunks of at
    // most maxDryBlock samples; maxDryBlock is a multiple of the update interval,
    // so coefficients still change at offsets 0, 32, 64, ... of the whole block.
    static_assert (maxDryBlock % coefficientUpdateInterval == 0);
    for (int start = 0; start < n; start += maxDryBlock)
        processChunk (buffer, count, start, juce::jmin (maxDryBlock, n - start));
}

void ToneChain::processChunk (juce::AudioBuffer<float>& buffer, int count, int start, int length)
{
    if (count > 0)
    {
        const auto* left = buffer.getReadPointer (0, start);
        const auto* right = count > 1 ? buffer.getReadPointer (1, start) : left;
        std::copy (left, left + length, dry[0].data());
        std::copy (right, right + length, dry[1].data());
    }

    std::array<float*, 2> channels { nullptr, nullptr };
    for (int c = 0; c < count; ++c)
        channels[(size_t) c] = buffer.getWritePointer (c, start);

    std::array<float, 2> lastWet { 0.0f, 0.0f };

    // One pass per coefficient interval: the smoothed values of its first sample
    // set the coefficients, then its samples run through fixed biquads.
    for (int t = 0; t < length; t += coefficientUpdateInterval)
    {
        const auto segmentLength = juce::jmin (coefficientUpdateInterval, length - t);

        updateCoefficients (count,
                            mudSmoother.getNextValue(), tightnessSmoother.getNextValue(), focusSmoother.getNextValue(),
                            peakCutFrequencySmoother.getNextValue(), peakCutGainSmoother.getNextValue(),
                            peakCutQSmoother.getNextValue());

        for (auto* smoother : { &mudSmoother, &tightnessSmoother, &focusSmoother,
                                &peakCutFrequencySmoother, &peakCutGainSmoother, &peakCutQSmoother })
            advance (*smoother, segmentLength - 1);

        fillBlendFactors (segmentLength);

        const Segment segment { { channels[0] + (count > 0 ? t : 0), channels[1] + (count > 1 ? t : 0) },
                                { dry[0].data() + t, dry[1].data() + t },
                                segmentLength };
        if (count == 2)
            filterSegment<2> (segment, lastWet);
        else if (count == 1)
            filterSegment<1> (segment, lastWet);
    }

    clearNonFiniteStates (count, lastWet);
}

template <typename Make>
void ToneChain::updateStage (Stage stage, int count, const Key& key, Make&& make)
{
    auto& keys = stageKeys[(size_t) stage];
    auto& valid = stageKeyValid[(size_t) stage];

    bool current = true;
    for (int c = 0; c < count; ++c)
        current = current && valid[(size_t) c] && keys[(size_t) c] == key;

    if (current)
        return;

    const auto values = make();
    for (int c = 0; c < count; ++c)
    {
        setStage (stage, c, values);
        keys[(size_t) c] = key;
        valid[(size_t) c] = true;
    }
}

void ToneChain::updateCoefficients (int count, float mudNow, float tightnessNow, float focusNow, float f, float g, float q)
{
    // A set is computed again only when one of its arguments changed since it was
    // last computed for the channel: the same arguments give the same numbers.
    const auto bits = [] (float value) { return std::bit_cast<std::uint32_t> (value); };

    updateStage (mudStage, count, { bits (mudNow), bits (focusNow), 0 },
                 [&] { return mudPeakArray (mudNow, focusNow, sampleRate); });

    // The shelf's corner follows the sub-peak frequency while it is above 10 Hz.
    const auto corner = f > 10.0f ? f : 80.0f;
    updateStage (shelfStage, count, { bits (tightnessNow), bits (corner), 0 },
                 [&] { return tightnessShelfArray (tightnessNow, sampleRate, corner); });

    // The sub-peak cut, or a flat filter at 45 Hz while it is not engaged.
    const auto cutActive = f > 10.0f && g < -0.01f;
    const auto frequency = cutActive ? f : 45.0f;
    const auto gainDb = cutActive ? g : 0.0f;
    updateStage (peakCutStage, count, { bits (frequency), bits (gainDb), bits (q) },
                 [&] { return peakFromDecibelsArray (frequency, gainDb, q, sampleRate); });
}

void ToneChain::fillBlendFactors (int length)
{
    const auto size = (size_t) length;

    if (mixSmoother.isSmoothing())
        for (size_t i = 0; i < size; ++i)
            mixFactors[i] = mixSmoother.getNextValue() * 0.01f;
    else
        std::fill (mixFactors.begin(), mixFactors.begin() + (ptrdiff_t) size, mixSmoother.getTargetValue() * 0.01f);

    if (outputGainSmoother.isSmoothing())
    {
        for (size_t i = 0; i < size; ++i)
            outFactors[i] = outputFactor (outputGainSmoother.getNextValue());
        return;
    }

    // At rest the gain is the same number every sample: one power per value.
    const auto gainDb = outputGainSmoother.getTargetValue();
    if (std::bit_cast<std::uint32_t> (gainDb) != factorGainDbBits)
    {
        factor = outputFactor (gainDb);
        factorGainDbBits = std::bit_cast<std::uint32_t> (gainDb);
    }
    std::fill (outFactors.begin(), outFactors.begin() + (ptrdiff_t) size, factor);
}

template <int lanes>
void ToneChain::filterSegment (const Segment& segment, std::array<float, 2>& lastWet)
{
    // Each channel runs its three biquads in series, sample by sample, with the
    // arithmetic of juce::dsp::IIR::Filter<float>::processSample in the same
    // order (this file is compiled without contraction into fused multiply-adds),
    // so the output is the same to the bit. The two channels are independent
    // lanes of one loop, which lets their dependency chains overlap.
    std::array<std::array<float, (size_t) lanes>, numStages> b0, b1, b2, a1, a2, s1, s2;
    for (size_t k = 0; k < numStages; ++k)
    {
        for (size_t c = 0; c < (size_t) lanes; ++c)
        {
            b0[k][c] = stages[k].c[0][c];
            b1[k][c] = stages[k].c[1][c];
            b2[k][c] = stages[k].c[2][c];
            a1[k][c] = stages[k].c[3][c];
            a2[k][c] = stages[k].c[4][c];
            s1[k][c] = stages[k].s1[c];
            s2[k][c] = stages[k].s2[c];
        }
    }

    std::array<float, (size_t) lanes> wet {};
    for (int i = 0; i < segment.length; ++i)
    {
        const auto mixFactor = mixFactors[(size_t) i];
        const auto outFactor = outFactors[(size_t) i];

        for (size_t c = 0; c < (size_t) lanes; ++c)
        {
            auto x = segment.channels[c][i];
            for (size_t k = 0; k < numStages; ++k)
            {
                const auto y = b0[k][c] * x + s1[k][c];
                s1[k][c] = (b1[k][c] * x) - (a1[k][c] * y) + s2[k][c];
                s2[k][c] = (b2[k][c] * x) - (a2[k][c] * y);
                x = y;
            }

            const auto d = segment.dry[c][i];
            segment.channels[c][i] = ((x - d) * mixFactor + d) * outFactor;
            wet[c] = x;
        }
    }

    for (size_t k = 0; k < numStages; ++k)
    {
        for (size_t c = 0; c < (size_t) lanes; ++c)
        {
            stages[k].s1[c] = s1[k][c];
            stages[k].s2[c] = s2[k][c];
        }
    }

    if (segment.length > 0)
        for (size_t c = 0; c < (size_t) lanes; ++c)
            lastWet[c] = wet[c];
}

void ToneChain::clearNonFiniteStates (int count, const std::array<float, 2>& lastWet)
{
    // A NaN or infinity that reaches a biquad stays in its state for ever, and
    // every later output sample would be non-finite too. A non-finite state always
    // shows in the chain's last output of the chunk (it feeds that output directly,
    // or came from a non-finite sample that did), so one test per channel and
    // chunk finds it.
    for (int ch = 0; ch < count; ++ch)
        if (! std::isfinite (lastWet[(size_t) ch]))
            for (auto& stage : stages)
                stage.s1[(size_t) ch] = stage.s2[(size_t) ch] = 0.0f;
}
