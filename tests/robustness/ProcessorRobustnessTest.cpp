// The processor called directly the way a host's wrapper may call it: buffers
// with fewer or more channels than the layout, empty and oversized blocks, and
// NaN or infinity in the input. The capture and both spectra must recover from
// a bad block just like the tone chain.

#include "core/QuorvixProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using Quorvix::Testing::fillNoise;

constexpr double rate = 48000.0;

// Sub tone, low-mid tone and a little noise: loud and varied enough for the
// capture to finish after two seconds.
class Material
{
public:
    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const auto t = (double) position / rate;
            const auto x = 0.4 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t)
                           + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 250.0 * t)
                           + 0.02 * (random.nextFloat() * 2.0f - 1.0f);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, (float) x);
        }
    }

private:
    juce::Random random { 4 };
    juce::int64 position = 0;
};

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

void feed (QuorvixProcessor& processor, Material& material, double seconds, float poison = 0.0f)
{
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    for (int done = 0; done < (int) (seconds * rate); done += 480)
    {
        material.fill (block);
        if (poison != 0.0f && done == 0)
            block.setSample (0, 17, poison);
        processor.processBlock (block, midi);
    }
}

std::array<float, Quorvix::SpectrumAnalyser::numPoints> lastFrame (Quorvix::SpectrumAnalyser& spectrum)
{
    std::array<float, Quorvix::SpectrumAnalyser::numPoints> frame {};
    EXPECT_TRUE (spectrum.fetchFrame (frame.data()));
    return frame;
}
} // namespace

// One processor gets a bad sample, a twin gets the same material without it. Two
// seconds later the spectra agree, and an analysis captured after the bad block
// measures what the twin measures.
TEST (ProcessorRobustness, CaptureAndSpectraRecoverFromNonFiniteInput)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    for (const float poison : { nan, inf, -inf })
    {
        SCOPED_TRACE (poison);
        QuorvixProcessor hit, clean;
        Material hitMaterial, cleanMaterial;
        for (auto* p : { &hit, &clean })
            p->prepareToPlay (rate, 480);

        feed (hit, hitMaterial, 0.5);
        feed (clean, cleanMaterial, 0.5);
        feed (hit, hitMaterial, 0.01, poison);
        feed (clean, cleanMaterial, 0.01);
        // Two seconds: the smoothing memories of the twin and of the recovered
        // spectra converge by at least 0.85 per frame.
        feed (hit, hitMaterial, 2.0);
        feed (clean, cleanMaterial, 2.0);

        for (auto spectrum : { &QuorvixProcessor::beforeSpectrum, &QuorvixProcessor::afterSpectrum })
        {
            SCOPED_TRACE (spectrum == &QuorvixProcessor::beforeSpectrum ? "before" : "after");
            const auto a = lastFrame (hit.*spectrum);
            const auto b = lastFrame (clean.*spectrum);
            // The display memory of the bad frame need not match the twin's to the
            // last digit, but the curve must be back: finite, and within 3 dB of
            // the twin wherever there is something to show.
            for (size_t i = 0; i < a.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (a[i])) << "point " << i;
                if (b[i] > 1.0e-3f)
                {
                    EXPECT_NEAR (a[i] / b[i], 1.0f, 0.3f) << "point " << i;
                }
            }
        }

        // Start a capture after the bad block, as the editor's timer does after
        // every finished analysis, and let it fill.
        for (auto* p : { &hit, &clean })
            p->runAnalysis();
        feed (hit, hitMaterial, 2.5);
        feed (clean, cleanMaterial, 2.5);
        ASSERT_TRUE (hit.analyser.analysisDone.load());
        for (auto* p : { &hit, &clean })
            p->runAnalysis();

        const auto a = hit.getAnalysisResult();
        const auto b = clean.getAnalysisResult();
        ASSERT_TRUE (a.valid);
        for (size_t band = 0; band < a.levelDb.size(); ++band)
        {
            EXPECT_TRUE (std::isfinite (a.levelDb[band]));
            EXPECT_NEAR (a.levelDb[band], b.levelDb[band], 0.5f) << "band " << band;
        }
        EXPECT_GT (a.levelDb[1], -30.0f) << "the sub band measured silence";
    }
}

// Buffers whose channel count differs from the stereo layout, and blocks of
// awkward lengths: channels the chain processes are filtered, others are left as
// they are, and nothing is read or written outside the buffer.
TEST (ProcessorRobustness, BuffersWithOtherChannelCountsAndLengths)
{
    QuorvixProcessor processor;
    processor.prepareToPlay (rate, 256);
    processor.parameters.getParameter (kParamMud.getParamID())->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter (kParamOutputGain.getParamID())->setValueNotifyingHost (0.0f); // -24 dB

    struct Shape
    {
        int channels;
        int samples;
    };
    const Shape shapes[] = { { 1, 256 }, { 0, 256 }, { 2, 0 }, { 1, 0 }, { 4, 300 }, { 1, 9000 },
                             { 2, 8193 }, { 3, 1 }, { 1, 17 }, { 2, 10000 }, { 0, 0 } };

    juce::Random random (8);
    juce::MidiBuffer midi;
    {
        // Let the output gain settle at -24 dB first.
        juce::AudioBuffer<float> warm (2, 4800);
        fillNoise (warm, random, 0.5f);
        processor.processBlock (warm, midi);
    }
    for (int round = 0; round < 3; ++round)
    {
        for (const auto& shape : shapes)
        {
            SCOPED_TRACE (testing::Message() << shape.channels << " x " << shape.samples);
            juce::AudioBuffer<float> buffer (shape.channels, shape.samples);
            fillNoise (buffer, random, 0.5f);
            const juce::AudioBuffer<float> input (buffer);
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer));

            for (int c = 0; c < shape.channels && shape.samples > 0; ++c)
            {
                const auto in = Quorvix::Testing::rms (input.getReadPointer (c), shape.samples);
                const auto out = Quorvix::Testing::rms (buffer.getReadPointer (c), shape.samples);
                if (c < 2)
                    EXPECT_LT (out, 0.5 * in) << "channel " << c << " was not processed";
                else
                    EXPECT_EQ (Quorvix::Testing::maxAbsDifference (buffer, input, c), 0.0f) << "channel " << c << " was touched";
            }
        }
    }
}

// Hosts and validators prepare at any rate, some far below audio rates. Every
// filter the capture and the tone chain set up must stay below half the rate
// (else the coefficient makers assert and the filter is unstable), and the
// output, the spectra and an analysis must stay finite.
TEST (ProcessorRobustness, EverySampleRateFromOneKilohertzUp)
{
    for (const double sampleRate : { 1000.0, 1234.5678, 1600.0, 8000.0, 22050.0, 44100.0, 96000.0, 384000.0 })
    {
        SCOPED_TRACE (sampleRate);
        QuorvixProcessor processor;
        processor.prepareToPlay (sampleRate, 256);
        for (const auto& id : { kParamMud, kParamTightness, kParamFocus })
            processor.parameters.getParameter (id.getParamID())->setValueNotifyingHost (1.0f);
        processor.peakCutFrequency.store (120.0f);
        processor.peakCutGainDb.store (-12.0f);
        processor.peakCutQ.store (4.0f);

        juce::Random random (3);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        const auto length = (juce::int64) (2.5 * sampleRate);
        for (; position < length; position += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto t = (double) (position + i) / sampleRate;
                const auto x = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t)
                               + 0.2 * (random.nextFloat() * 2.0f - 1.0f);
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, (float) x);
            }
            processor.processBlock (block, midi);
            ASSERT_TRUE (allFinite (block)) << "at sample " << position;
        }

        for (auto* spectrum : { &processor.beforeSpectrum, &processor.afterSpectrum })
            for (const auto v : lastFrame (*spectrum))
                ASSERT_TRUE (std::isfinite (v));

        processor.runAnalysis();
        const auto result = processor.getAnalysisResult();
        ASSERT_TRUE (result.valid);
        for (const auto level : result.levelDb)
            EXPECT_TRUE (std::isfinite (level));
        EXPECT_GT (result.levelDb[0], -30.0f) << "the capture measured silence";
    }
}
