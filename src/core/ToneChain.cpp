#include "core/ToneChain.h"

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;
using Coefficients = juce::dsp::IIR::Coefficients<float>;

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
} // namespace

std::array<float, 6> mudPeakArray (float mud, float focus, double sampleRate)
{
    const auto gainDb = -15.0f * mud / 100.0f;
    const auto q = 0.5f + 3.5f * focus / 100.0f;
    return ArrayCoefficients::makePeakFilter (sampleRate, 250.0f, q, decibelsToGain (gainDb));
}

std::array<float, 6> tightnessShelfArray (float tightness, double sampleRate, float frequency)
{
    const auto gainDb = -15.0f * tightness / 100.0f;
    return ArrayCoefficients::makeLowShelf (sampleRate, shelfCorner (frequency), 0.707f, decibelsToGain (gainDb));
}

std::array<float, 6> peakFromDecibelsArray (float frequency, float gainDb, float q, double sampleRate)
{
    const auto factor = std::abs (gainDb) < 0.01f ? 1.0f : decibelsToGain (gainDb);
    return ArrayCoefficients::makePeakFilter (sampleRate, frequency, q, factor);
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

void ToneChain::flattenFilters()
{
    const auto mudFlat = ArrayCoefficients::makePeakFilter (sampleRate, 250.0f, 2.25f, 1.0f);
    const auto shelfFlat = tightnessShelfArray (0.0f, sampleRate, 80.0f);
    const auto peakFlat = ArrayCoefficients::makePeakFilter (sampleRate, 45.0f, 1.4f, 1.0f);

    for (int c = 0; c < numChannels; ++c)
    {
        auto& set = channelFilters[(size_t) c];
        *set.mudFilter.coefficients = mudFlat;
        *set.tightnessShelf.coefficients = shelfFlat;
        *set.peakCutFilter.coefficients = peakFlat;
    }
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

    for (int t = 0; t < length; ++t)
    {
        const auto mudNow = mudSmoother.getNextValue();
        const auto tightnessNow = tightnessSmoother.getNextValue();
        const auto focusNow = focusSmoother.getNextValue();
        const auto mixNow = mixSmoother.getNextValue();
        const auto gainOut = outputGainSmoother.getNextValue();
        const auto f = peakCutFrequencySmoother.getNextValue();
        const auto g = peakCutGainSmoother.getNextValue();
        const auto q = peakCutQSmoother.getNextValue();

        if (t % coefficientUpdateInterval == 0)
        {
            const auto a = mudPeakArray (mudNow, focusNow, sampleRate);
            const auto b = tightnessShelfArray (tightnessNow, sampleRate, f > 10.0f ? f : 80.0f);
            const auto cutActive = f > 10.0f && g < -0.01f;
            const auto c = cutActive ? peakFromDecibelsArray (f, g, q, sampleRate)
                                     : peakFromDecibelsArray (45.0f, 0.0f, q, sampleRate);

            for (int ch = 0; ch < count; ++ch)
            {
                auto& set = channelFilters[(size_t) ch];
                *set.mudFilter.coefficients = a;
                *set.tightnessShelf.coefficients = b;
                *set.peakCutFilter.coefficients = c;
            }
        }

        const auto mixFactor = mixNow * 0.01f;
        const auto outFactor = gainOut > -100.0f ? std::pow (10.0f, 0.05f * gainOut) : 0.0f;

        for (int ch = 0; ch < count; ++ch)
        {
            auto& set = channelFilters[(size_t) ch];
            auto* samples = channels[(size_t) ch];
            const auto x = samples[t];
            const auto y = set.tightnessShelf.processSample (set.mudFilter.processSample (set.peakCutFilter.processSample (x)));
            const auto d = dry[(size_t) ch][(size_t) t];
            samples[t] = ((y - d) * mixFactor + d) * outFactor;
            lastWet[(size_t) ch] = y;
        }
    }

    clearNonFiniteStates (count, lastWet);
}

void ToneChain::clearNonFiniteStates (int count, const std::array<float, 2>& lastWet)
{
    // A NaN or infinity that reaches a biquad stays in its state for ever, and
    // every later output sample would be non-finite too. A non-finite state always
    // shows in the chain's last output of the chunk (it feeds that output directly,
    // or came from a non-finite sample that did), so one test per channel and
    // chunk finds it. Resetting keeps the filter order: no allocation.
    for (int ch = 0; ch < count; ++ch)
    {
        if (std::isfinite (lastWet[(size_t) ch]))
            continue;

        auto& set = channelFilters[(size_t) ch];
        set.peakCutFilter.reset();
        set.mudFilter.reset();
        set.tightnessShelf.reset();
    }
}
