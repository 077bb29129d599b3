// The capture's filter lanes against a plain reference: the framework's filters
// run one after another, one sample at a time, as a single juce::dsp::IIR::Filter
// each. Every ring sample must come out with the same bits, and the finished
// analysis must be the one the reference capture gives.
#include "ResultNumbers.h"
#include "analysis/LowEndAnalyser.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

namespace
{
using namespace Quorvix;
using Testing::noiseAt;
using Testing::sameBits;
using Filter = juce::dsp::IIR::Filter<float>;
using Make = juce::dsp::IIR::ArrayCoefficients<float>;

// Low enough that ten seconds of several block sizes run quickly, high enough
// that every band edge lies well below the Nyquist frequency.
constexpr double sampleRate = 4000.0;
constexpr int ringLength = 32000; // 8 s
constexpr int required = 8000;    // 2 s
constexpr int totalSamples = 40000;

// The capture computed one framework filter at a time: a high-pass then a
// low-pass per band, a band-pass per narrow band, the mono mix with non-finite
// samples as silence, and a filter whose last output of a block is not finite
// cleared (a band's both stages).
struct ReferenceCapture
{
    struct Band
    {
        Filter highPass, lowPass;
    };
    std::array<Band, 3> bands;
    std::array<Filter, numNarrowBands> narrow;
    CaptureRings rings;
    int writeIndex = 0;
    int filled = 0;

    ReferenceCapture()
    {
        const auto rate = static_cast<double> (static_cast<float> (sampleRate));
        const float edges[3][2] = { { 30.0f, 120.0f }, { 150.0f, 350.0f }, { 400.0f, 800.0f } };
        for (size_t i = 0; i < bands.size(); ++i)
        {
            *bands[i].highPass.coefficients = Make::makeHighPass (rate, edges[i][0], 0.707f);
            *bands[i].lowPass.coefficients = Make::makeLowPass (rate, edges[i][1], 0.707f);
            bands[i].highPass.reset();
            bands[i].lowPass.reset();
        }
        for (int k = 0; k < numNarrowBands; ++k)
        {
            *narrow[(size_t) k].coefficients = Make::makeBandPass (rate, narrowBandCentre (k), 3.0f);
            narrow[(size_t) k].reset();
        }
        for (auto* ring : { &rings.broadband, &rings.sub, &rings.lowMid, &rings.reference })
            ring->assign (ringLength, 0.0f);
        for (auto& ring : rings.bands)
            ring.assign (ringLength, 0.0f);
    }

    void push (const juce::AudioBuffer<float>& block)
    {
        const auto numChannels = block.getNumChannels();
        const auto gain = 1.0f / static_cast<float> (juce::jmax (numChannels, 1));
        std::array<float, 3> lastBand {};
        std::array<float, numNarrowBands> lastNarrow {};
        for (int j = 0; j < block.getNumSamples(); ++j)
        {
            float m = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                m += block.getSample (c, j) * gain;
            if (! std::isfinite (m))
                m = 0.0f;

            const auto w = (size_t) writeIndex;
            rings.broadband[w] = m;
            std::vector<float>* const bandRings[3] = { &rings.sub, &rings.lowMid, &rings.reference };
            for (size_t i = 0; i < 3; ++i)
                (*bandRings[i])[w] = lastBand[i] = bands[i].lowPass.processSample (bands[i].highPass.processSample (m));
            for (size_t k = 0; k < (size_t) numNarrowBands; ++k)
                rings.bands[k][w] = lastNarrow[k] = narrow[k].processSample (m);

            writeIndex = (writeIndex + 1) % ringLength;
            filled = juce::jmin (ringLength, filled + 1);
        }
        if (block.getNumSamples() == 0)
            return;
        for (size_t i = 0; i < 3; ++i)
        {
            if (! std::isfinite (lastBand[i]))
            {
                bands[i].highPass.reset();
                bands[i].lowPass.reset();
            }
        }
        for (size_t k = 0; k < (size_t) numNarrowBands; ++k)
            if (! std::isfinite (lastNarrow[k]))
                narrow[k].reset();
    }
};

// Index of the first sample whose bits differ, or -1.
int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (! sameBits (a[i], b[i]))
            return (int) i;
    return -1;
}

void expectSameRings (const CaptureRings& actual, const CaptureRings& expected, const char* when)
{
    SCOPED_TRACE (when);
    EXPECT_EQ (firstDifference (actual.broadband, expected.broadband), -1) << "broadband";
    EXPECT_EQ (firstDifference (actual.sub, expected.sub), -1) << "sub";
    EXPECT_EQ (firstDifference (actual.lowMid, expected.lowMid), -1) << "low-mid";
    EXPECT_EQ (firstDifference (actual.reference, expected.reference), -1) << "reference";
    for (size_t k = 0; k < actual.bands.size(); ++k)
        EXPECT_EQ (firstDifference (actual.bands[k], expected.bands[k]), -1) << "narrow band " << k;
}

void expectSameResult (const AnalysisResult& a, const AnalysisResult& b)
{
    for (size_t i = 0; i < a.levelDb.size(); ++i)
        EXPECT_PRED2 (sameBits, a.levelDb[i], b.levelDb[i]) << "level " << i;

    for (const auto& [name, member] : Quorvix::Testing::resultNumbers)
        EXPECT_PRED2 (sameBits, a.*member, b.*member) << name;

    EXPECT_EQ (a.lowEndClass, b.lowEndClass);
    EXPECT_EQ (a.confidence, b.confidence);
    EXPECT_EQ (a.hasPeak, b.hasPeak);
    EXPECT_EQ (a.title, b.title);
    EXPECT_EQ (a.detail, b.detail);
    EXPECT_EQ (a.confidenceText, b.confidenceText);
    EXPECT_EQ (a.valid, b.valid);
}

using Signal = std::function<float (int n)>;

Signal sineAt (double frequency, float amplitude)
{
    return [=] (int n) {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * n / sampleRate);
    };
}

// Noise with scattered NaN and infinite samples, and short bursts of the largest
// floats, which overflow the filters into inf and NaN. A capture that still
// holds such values measures NaN levels, which must agree too.
float poisonedAt (int n)
{
    if (n % 997 == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (n % 1499 == 0)
        return std::numeric_limits<float>::infinity();
    if (n % 2003 == 0)
        return -std::numeric_limits<float>::infinity();
    if (n % 5501 < 40)
        return (n % 2 != 0) ? 3.0e38f : -3.0e38f;
    return 0.5f * noiseAt (n);
}
} // namespace

TEST (CaptureEquivalence, LanesMatchTheFrameworkFiltersBitForBit)
{
    struct Material
    {
        const char* what;
        Signal left, right;
        TargetMode mode;
    };
    const auto silence = [] (int) { return 0.0f; };
    const Material materials[] = {
        { "noise", [] (int n) { return 0.3f * noiseAt (n); }, [] (int n) { return 0.3f * noiseAt (n + 77); },
          TargetMode::mixBus },
        { "50 Hz", sineAt (50.0, 0.4f), sineAt (50.0, 0.3f), TargetMode::mixBus },
        { "250 Hz over quiet noise", sineAt (250.0, 0.4f), [] (int n) { return 0.01f * noiseAt (n); },
          TargetMode::bass },
        { "silence", silence, silence, TargetMode::kick },
        { "NaN, infinities and overflow", poisonedAt, [] (int n) { return 0.2f * noiseAt (n + 5); },
          TargetMode::drumBus },
    };
    const int blockSizes[] = { 1, 7, 63, 64, 511, 4097, 8192 };

    for (const auto& material : materials)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << material.what << ", blocks of " << blockSize);
            LowEndAnalyser analyser;
            analyser.prepare (sampleRate, 2.0);
            ASSERT_EQ (analyser.capacitySamples.load(), ringLength);
            ReferenceCapture reference;

            juce::AudioBuffer<float> block (2, blockSize);
            for (int start = 0; start < totalSamples; start += blockSize)
            {
                const auto size = juce::jmin (blockSize, totalSamples - start);
                block.setSize (2, size, false, false, true);
                for (int j = 0; j < size; ++j)
                {
                    block.setSample (0, j, material.left (start + j));
                    block.setSample (1, j, material.right (start + j));
                }
                analyser.pushBlock (block);
                reference.push (block);

                // Once before the rings wrap, so that the first seconds count too.
                if (start < ringLength / 2 && start + size >= ringLength / 2)
                    expectSameRings (analyser.rings, reference.rings, "half full");
            }
            expectSameRings (analyser.rings, reference.rings, "wrapped");
            ASSERT_EQ (analyser.capturedSamples.load(), reference.filled);

            analyser.finish (material.mode);
            expectSameResult (analyser.getResult(), analyseCapture (reference.rings, reference.filled, required,
                                                                    material.mode));
        }
    }
}
