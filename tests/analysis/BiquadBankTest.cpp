// The biquad lanes against the framework's own second-order filter.
#include "analysis/BiquadBank.h"
#include "support/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Quorvix::BiquadBank;
using Quorvix::Testing::noiseAt;
using Quorvix::Testing::sameBits;
using Make = juce::dsp::IIR::ArrayCoefficients<float>;
constexpr int numLanes = 8;
constexpr int filledLanes = 6; // the last two lanes are never given coefficients
constexpr int blockLengths[] = { 1, 5, 64, 3, 200, 17 };

// One framework filter per filled lane, each different, and the bank loaded
// with the same normalised coefficients.
struct Fixture
{
    std::vector<juce::dsp::IIR::Filter<float>> filters;
    BiquadBank<numLanes> bank;

    Fixture()
    {
        const std::array<float, 6> designs[filledLanes] = {
            Make::makeBandPass (48000.0, 20.0f, 3.0f),  Make::makeBandPass (48000.0, 120.0f, 3.0f),
            Make::makeHighPass (48000.0, 30.0f, 0.707f), Make::makeLowPass (48000.0, 800.0f, 0.707f),
            Make::makeHighPass (44100.0, 400.0f, 0.707f), Make::makeLowPass (1000.0, 450.0f, 0.707f),
        };
        for (int l = 0; l < filledLanes; ++l)
        {
            filters.emplace_back();
            *filters.back().coefficients = designs[l];
            filters.back().reset();
            bank.setCoefficients (l, filters.back().coefficients->getRawCoefficients());
        }
    }
};

// Runs the bank and the filters over the given blocks and reports the first
// output whose bits differ. With sharedInput every lane hears lane 0's input.
void expectSameOutputs (Fixture& f, bool sharedInput, int firstSample)
{
    int n = firstSample;
    for (const auto length : blockLengths)
    {
        // Frames: sample j of lane l at [j * numLanes + l], for input and output.
        std::vector<float> input ((size_t) (numLanes * length)), output ((size_t) (numLanes * length), -1.0f);
        const auto at = [] (int l, int j) { return (size_t) (j * numLanes + l); };
        for (int l = 0; l < numLanes; ++l)
            for (int j = 0; j < length; ++j)
                input[at (l, j)] = noiseAt (n + j + (sharedInput ? 0 : 100003 * l));

        if (sharedInput)
        {
            // Lane 0's run of samples, as one contiguous input.
            std::vector<float> shared ((size_t) length);
            for (int j = 0; j < length; ++j)
                shared[(size_t) j] = input[at (0, j)];
            f.bank.processShared (shared.data(), output.data(), length);
        }
        else
        {
            f.bank.processLanes (input.data(), numLanes, output.data(), length);
        }

        for (int l = 0; l < numLanes; ++l)
        {
            for (int j = 0; j < length; ++j)
            {
                const auto x = input[at (sharedInput ? 0 : l, j)];
                const auto actual = output[at (l, j)];
                if (l >= filledLanes)
                {
                    ASSERT_EQ (actual, 0.0f) << "empty lane " << l << ", sample " << n + j;
                    continue;
                }
                const auto expected = f.filters[(size_t) l].processSample (x);
                ASSERT_TRUE (sameBits (actual, expected))
                    << "lane " << l << ", sample " << n + j << ": " << actual << " instead of " << expected;
            }
        }
        n += length;
    }
}
} // namespace

TEST (BiquadBank, EveryLaneIsTheFrameworkFilterBitForBit)
{
    for (const bool shared : { true, false })
    {
        SCOPED_TRACE (shared ? "one input for all lanes" : "an input per lane");
        Fixture f;
        expectSameOutputs (f, shared, 0);
        expectSameOutputs (f, shared, 1000); // the state carries over from block to block
    }
}

TEST (BiquadBank, ResettingALaneClearsOnlyThatLane)
{
    Fixture f;
    expectSameOutputs (f, false, 0);

    f.bank.resetLane (2);
    f.filters[2].reset();
    expectSameOutputs (f, false, 500);

    f.bank.reset();
    for (auto& filter : f.filters)
        filter.reset();
    expectSameOutputs (f, false, 900);
}
