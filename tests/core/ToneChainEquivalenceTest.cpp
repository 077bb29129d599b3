// ToneChain runs its biquads as two-channel lanes and recomputes a coefficient
// set only when its arguments move. This compares it, sample by sample, with a
// plain form of the same chain: one juce::dsp::IIR::Filter at a time, all three
// coefficient sets made every 32 samples and the output gain's power taken every
// sample. Both must give the same output for any input, block size, channel
// layout and settings.
#include "core/ToneChain.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using namespace Quorvix::Testing;

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// The plain chain. Its coefficient makers are written out here rather than
// taken from ToneChain.cpp, so that a change there cannot move both sides.
class ReferenceToneChain
{
public:
    static constexpr int interval = 32;
    static constexpr int maxDryBlock = 4096;

    ReferenceToneChain() { flatten(); }

    void prepare (double rate, int channels)
    {
        sampleRate = rate;
        numChannels = juce::jmin (channels, 2);

        for (auto [smoother, seconds, value] : { Start { &smoothers[0], 0.05, 0.0f }, Start { &smoothers[1], 0.05, 0.0f },
                                                 Start { &smoothers[2], 0.05, 50.0f }, Start { &smoothers[3], 0.05, 100.0f },
                                                 Start { &smoothers[4], 0.05, 0.0f }, Start { &smoothers[5], 0.1, 0.0f },
                                                 Start { &smoothers[6], 0.05, 0.0f }, Start { &smoothers[7], 0.05, 1.4f } })
        {
            smoother->reset (sampleRate, seconds);
            smoother->setCurrentAndTargetValue (value);
        }

        flatten();
    }

    // Flat second-order filters; the chain starts with them too, before any prepare.
    void flatten()
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& set = filters[(size_t) c];
            *set.mudFilter.coefficients = ArrayCoefficients::makePeakFilter (sampleRate, 250.0f, 2.25f, 1.0f);
            *set.tightnessShelf.coefficients = shelf (0.0f, 80.0f);
            *set.peakCutFilter.coefficients = ArrayCoefficients::makePeakFilter (sampleRate, 45.0f, 1.4f, 1.0f);
            set.mudFilter.reset();
            set.tightnessShelf.reset();
            set.peakCutFilter.reset();
        }
    }

    void process (juce::AudioBuffer<float>& buffer, const std::array<float, 8>& targets)
    {
        for (size_t i = 0; i < 8; ++i)
            smoothers[i].setTargetValue (targets[i]);

        const auto count = juce::jmin (numChannels, buffer.getNumChannels());
        for (int start = 0; start < buffer.getNumSamples(); start += maxDryBlock)
            processChunk (buffer, count, start, juce::jmin (maxDryBlock, buffer.getNumSamples() - start));
    }

    const ChannelFilterSet& getChannelFilters (int c) const { return filters[(size_t) c]; }

private:
    struct Start
    {
        juce::SmoothedValue<float>* smoother;
        double seconds;
        float value;
    };

    static float toGain (float db) { return juce::Decibels::decibelsToGain (db); }

    std::array<float, 6> mud (float amount, float focus) const
    {
        return ArrayCoefficients::makePeakFilter (sampleRate, 250.0f, 0.5f + 3.5f * focus / 100.0f,
                                                  toGain (-15.0f * amount / 100.0f));
    }

    std::array<float, 6> shelf (float tightness, float frequency) const
    {
        const auto corner = frequency <= 0.0f ? 80.0f : juce::jlimit (40.0f, 120.0f, frequency);
        return ArrayCoefficients::makeLowShelf (sampleRate, corner, 0.707f, toGain (-15.0f * tightness / 100.0f));
    }

    std::array<float, 6> peak (float frequency, float gainDb, float q) const
    {
        return ArrayCoefficients::makePeakFilter (sampleRate, frequency, q, std::abs (gainDb) < 0.01f ? 1.0f : toGain (gainDb));
    }

    void processChunk (juce::AudioBuffer<float>& buffer, int count, int start, int length)
    {
        std::array<std::vector<float>, 2> dry;
        for (int c = 0; c < 2 && count > 0; ++c)
        {
            const auto* source = buffer.getReadPointer (c < count ? c : 0, start);
            dry[(size_t) c].assign (source, source + length);
        }

        std::array<float, 2> lastWet {};
        for (int t = 0; t < length; ++t)
        {
            std::array<float, 8> v;
            for (size_t i = 0; i < 8; ++i)
                v[i] = smoothers[i].getNextValue();
            const auto [mudNow, tightnessNow, focusNow, mixNow, gainOut, f, g, q] = v;

            if (t % interval == 0)
            {
                const auto a = mud (mudNow, focusNow);
                const auto b = shelf (tightnessNow, f > 10.0f ? f : 80.0f);
                const auto c = f > 10.0f && g < -0.01f ? peak (f, g, q) : peak (45.0f, 0.0f, q);
                for (int ch = 0; ch < count; ++ch)
                {
                    *filters[(size_t) ch].mudFilter.coefficients = a;
                    *filters[(size_t) ch].tightnessShelf.coefficients = b;
                    *filters[(size_t) ch].peakCutFilter.coefficients = c;
                }
            }

            const auto mixFactor = mixNow * 0.01f;
            const auto outFactor = gainOut > -100.0f ? std::pow (10.0f, 0.05f * gainOut) : 0.0f;
            for (int ch = 0; ch < count; ++ch)
            {
                auto& set = filters[(size_t) ch];
                auto* samples = buffer.getWritePointer (ch, start);
                const auto y = set.tightnessShelf.processSample (set.mudFilter.processSample (set.peakCutFilter.processSample (samples[t])));
                const auto d = dry[(size_t) ch][(size_t) t];
                samples[t] = ((y - d) * mixFactor + d) * outFactor;
                lastWet[(size_t) ch] = y;
            }
        }

        for (int ch = 0; ch < count; ++ch)
        {
            if (std::isfinite (lastWet[(size_t) ch]))
                continue;
            filters[(size_t) ch].mudFilter.reset();
            filters[(size_t) ch].tightnessShelf.reset();
            filters[(size_t) ch].peakCutFilter.reset();
        }
    }

    std::array<ChannelFilterSet, 2> filters;
    std::array<juce::SmoothedValue<float>, 8> smoothers;
    double sampleRate = 44100.0;
    int numChannels = 2;
};

// mud, tightness, focus, mix, output gain dB, sub-peak frequency, gain dB, Q
using Targets = std::array<float, 8>;
constexpr Targets neutral { 0.0f, 0.0f, 50.0f, 100.0f, 0.0f, 0.0f, 0.0f, 1.4f };

// Each step changes some settings from the given sample on; they add up.
struct Step
{
    int atSample;
    std::vector<std::pair<int, float>> changes; // (index into Targets, value)
};

// A step in every setting, the sub-peak cut engaging and disengaging (by its
// gain and by its frequency), extreme values and changes that land mid-ramp.
const std::vector<Step> automation {
    { 2000, { { 0, 80.0f } } },
    { 5000, { { 1, 70.0f }, { 2, 10.0f } } },
    { 5500, { { 0, 20.0f } } },
    { 9000, { { 3, 40.0f } } },
    { 11000, { { 4, -12.0f } } },
    { 13000, { { 5, 60.0f }, { 6, -6.0f }, { 7, 2.0f } } },
    { 17000, { { 7, 4.0f }, { 5, 150.0f } } },
    { 21000, { { 6, -0.005f } } },
    { 24000, { { 6, -9.0f }, { 4, 6.0f }, { 2, 100.0f } } },
    { 27000, { { 5, 8.0f } } },
    { 30000, { { 5, 35.0f }, { 4, -120.0f }, { 3, 0.0f } } },
    { 33000, { { 4, 0.0f }, { 3, 100.0f }, { 1, 0.0f }, { 0, 100.0f } } },
};

enum class Signal { noise, sines, silence, bursts };

struct Scenario
{
    const char* name;
    Signal signal;
    double sampleRate;
    int preparedChannels;
    std::vector<int> bufferChannels; // per block, cycled
    std::vector<int> blockSizes;     // cycled
    int totalSamples = 40000;
    int prepareAgainAt = -1;         // first block starting at or after this sample
    double secondRate = 96000.0;
};

void fillInput (juce::AudioBuffer<float>& buffer, Signal signal, int startSample, double rate, juce::Random& random)
{
    switch (signal)
    {
        case Signal::silence: buffer.clear(); return;
        case Signal::noise:   fillNoise (buffer, random, 1.0f); return;
        case Signal::sines:
        {
            juce::AudioBuffer<float> second (buffer.getNumChannels(), buffer.getNumSamples());
            fillSine (buffer, 55.0, rate, 0.5f, startSample);
            fillSine (second, 250.0, rate, 0.5f, startSample);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.addFrom (c, 0, second, c, 0, buffer.getNumSamples());
            return;
        }
        case Signal::bursts:
        {
            // Noise with NaN and infinities now and then, on one channel or all.
            fillNoise (buffer, random, 1.0f);
            constexpr auto inf = std::numeric_limits<float>::infinity();
            const float bad[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf };
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if ((startSample + i) % 2711 == 0)
                    for (int c = 0; c < buffer.getNumChannels(); ++c)
                        if (((startSample + i) / 2711 + c) % 2 == 0)
                            buffer.setSample (c, i, bad[(size_t) ((startSample + i) / 2711) % 3]);
            return;
        }
    }
}

bool sameFloat (float a, float b) { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b) || (std::isnan (a) && std::isnan (b)); }

bool closeEnough (float a, float b)
{
    if (std::isfinite (a) && std::isfinite (b))
        return std::abs (a - b) <= 1.0e-6f;
    return sameFloat (a, b);
}

void expectSameCoefficients (const juce::dsp::IIR::Filter<float>& actual, const juce::dsp::IIR::Filter<float>& expected,
                             const char* filter, int channel)
{
    EXPECT_EQ (actual.coefficients->coefficients, expected.coefficients->coefficients) << filter << " of channel " << channel;
}
// Runs one block through both chains and compares every sample of every
// channel (within 1e-6, NaN matching NaN) and the coefficients the chain shows.
// Returns how many samples were close but not the same bits.
int processBoth (ToneChain& chain, ReferenceToneChain& reference, juce::AudioBuffer<float>& input,
                 const Targets& targets, float& worst)
{
    juce::AudioBuffer<float> expected;
    expected.makeCopyOf (input);
    auto& actual = input;
    chain.process (actual, targets[0], targets[1], targets[2], targets[3], targets[4], targets[5], targets[6], targets[7]);
    reference.process (expected, targets);

    int differing = 0;
    for (int c = 0; c < actual.getNumChannels(); ++c)
    {
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const auto a = actual.getSample (c, i), e = expected.getSample (c, i);
            if (! closeEnough (a, e))
            {
                ADD_FAILURE() << "channel " << c << ", sample " << i << " of " << actual.getNumSamples()
                              << ": " << a << " instead of " << e;
                return differing + 1;
            }
            differing += sameFloat (a, e) ? 0 : 1;
            if (std::isfinite (a) && std::isfinite (e))
                worst = juce::jmax (worst, std::abs (a - e));
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        const auto& set = chain.getChannelFilters (c);
        const auto& plain = reference.getChannelFilters (c);
        expectSameCoefficients (set.mudFilter, plain.mudFilter, "mud", c);
        expectSameCoefficients (set.tightnessShelf, plain.tightnessShelf, "shelf", c);
        expectSameCoefficients (set.peakCutFilter, plain.peakCutFilter, "sub-peak cut", c);
    }
    return differing;
}
} // namespace

TEST (ToneChainEquivalence, MatchesThePlainChainSampleForSample)
{
    const std::vector<int> hostSizes { 1, 31, 33, 100, 4097, 9000, 0, 512 };
    const std::vector<Scenario> scenarios {
        { "noise, stereo", Signal::noise, 48000.0, 2, { 2 }, hostSizes },
        { "sines, mono", Signal::sines, 44100.0, 1, { 1 }, { 33, 100, 1, 31 } },
        { "silence, stereo", Signal::silence, 48000.0, 2, { 2 }, { 100, 4097 } },
        { "NaN and infinity bursts", Signal::bursts, 48000.0, 2, { 2 }, { 4097, 9000, 31, 1, 33 } },
        { "four channels", Signal::noise, 44100.0, 4, { 4 }, hostSizes },
        { "prepared mono, stereo buffer", Signal::noise, 48000.0, 1, { 2 }, { 100, 31 } },
        { "buffer channels change per block", Signal::noise, 48000.0, 2, { 2, 1, 0, 2, 4, 1 }, { 100, 33, 4097 } },
        { "prepared again mid-stream", Signal::sines, 48000.0, 2, { 2 }, { 100, 9000, 33 }, 40000, 18000 },
        { "prepared again at a low rate", Signal::noise, 192000.0, 2, { 2 }, { 512, 31 }, 40000, 15000, 22050.0 },
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        ToneChain chain;
        ReferenceToneChain reference;
        auto rate = scenario.sampleRate;
        chain.prepare ({ rate, 512, (juce::uint32) scenario.preparedChannels });
        reference.prepare (rate, scenario.preparedChannels);

        juce::Random random (11);
        auto targets = neutral;
        size_t nextStep = 0;
        bool preparedAgain = false;
        int differing = 0;
        float worst = 0.0f;

        // Past the last step too, so that its ramps are heard.
        for (int start = 0, block = 0; start < scenario.totalSamples || nextStep < automation.size(); ++block)
        {
            if (scenario.prepareAgainAt >= 0 && ! preparedAgain && start >= scenario.prepareAgainAt)
            {
                rate = scenario.secondRate;
                chain.prepare ({ rate, 512, (juce::uint32) scenario.preparedChannels });
                reference.prepare (rate, scenario.preparedChannels);
                preparedAgain = true;
            }

            for (; nextStep < automation.size() && automation[nextStep].atSample <= start; ++nextStep)
                for (const auto& [index, value] : automation[nextStep].changes)
                    targets[(size_t) index] = value;

            const auto size = scenario.blockSizes[(size_t) block % scenario.blockSizes.size()];
            const auto channels = scenario.bufferChannels[(size_t) block % scenario.bufferChannels.size()];
            SCOPED_TRACE (testing::Message() << "block " << block << " starting at sample " << start);
            juce::AudioBuffer<float> buffer (channels, size);
            fillInput (buffer, scenario.signal, start, rate, random);
            differing += processBoth (chain, reference, buffer, targets, worst);
            if (testing::Test::HasFailure())
                return;

            start += juce::jmax (size, 1);
        }

        // The lanes do the framework filter's arithmetic in the same order.
        EXPECT_EQ (differing, 0) << "samples that are close but not the same bits; largest difference " << worst;
    }
}

TEST (ToneChainEquivalence, NoCoefficientFromBeforeAPrepareStaysInUse)
{
    // Mud glides towards 100 % at 48 kHz; blocks of one sample put the values of
    // its first and second ramp steps into the mud filter. Prepared again at
    // 24 kHz, the first ramp step is twice as long: the very value the filter was
    // last made from, now at another sample rate.
    ToneChain chain;
    ReferenceToneChain reference;
    auto targets = neutral;
    targets[0] = 100.0f;
    juce::Random random (5);
    float worst = 0.0f;
    int differing = 0;
    for (const auto [rate, blocks] : { std::pair { 48000.0, 2 }, std::pair { 24000.0, 3 } })
    {
        chain.prepare ({ rate, 1, 2 });
        reference.prepare (rate, 2);
        for (int block = 0; block < blocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 1);
            fillNoise (buffer, random, 1.0f);
            differing += processBoth (chain, reference, buffer, targets, worst);
        }
    }
    EXPECT_EQ (differing, 0) << "largest difference " << worst;
}
