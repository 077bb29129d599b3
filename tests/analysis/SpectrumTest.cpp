// The spectrum analyser: framing, smoothing and the hand-over of whole frames.
#include "analysis/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Quorvix;

namespace
{
using Frame = SpectrumAnalyser::Frame;
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> sineBlock (int samples, double frequency, float amplitude, int64_t start = 0)
{
    juce::AudioBuffer<float> block (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (start + i) / sampleRate);
        block.setSample (0, i, x);
        block.setSample (1, i, x);
    }
    return block;
}

std::unique_ptr<SpectrumAnalyser> preparedAnalyser()
{
    auto analyser = std::make_unique<SpectrumAnalyser>();
    analyser->prepare (sampleRate);
    return analyser;
}

// A sine on bin 4 (93.75 Hz at 48 kHz): every 2048-sample frame holds whole
// cycles, so every frame measures the same magnitudes.
constexpr double binSine = 4.0 * sampleRate / 2048.0;
} // namespace

TEST (Spectrum, FiveThousandSampleBlock)
{
    auto signal = sineBlock (8192, 200.0, 0.5f);

    auto analyser = preparedAnalyser();
    Frame frame {};
    EXPECT_FALSE (analyser->fetchFrame (frame.data())) << "nothing before 2048 samples";

    juce::AudioBuffer<float> first (signal.getArrayOfWritePointers(), 2, 0, 5000);
    analyser->pushBlock (first);
    ASSERT_TRUE (analyser->fetchFrame (frame.data())) << "one frame from the block";
    EXPECT_FALSE (analyser->fetchFrame (frame.data())) << "only one";

    // The frame is the first 2048 samples; the second fill was dropped.
    auto reference = preparedAnalyser();
    juce::AudioBuffer<float> head (signal.getArrayOfWritePointers(), 2, 0, 2048);
    reference->pushBlock (head);
    Frame expected {};
    ASSERT_TRUE (reference->fetchFrame (expected.data()));
    EXPECT_EQ (frame, expected);

    // 904 samples stayed in the fifo: 1143 more do not complete a frame, 1144 do.
    juce::AudioBuffer<float> almost (signal.getArrayOfWritePointers(), 2, 5000, 1143);
    analyser->pushBlock (almost);
    EXPECT_FALSE (analyser->fetchFrame (frame.data()));
    juce::AudioBuffer<float> one (signal.getArrayOfWritePointers(), 2, 6143, 1);
    analyser->pushBlock (one);
    EXPECT_TRUE (analyser->fetchFrame (frame.data()));

    juce::AudioBuffer<float> empty;
    analyser->pushBlock (empty);
    EXPECT_FALSE (analyser->fetchFrame (frame.data()));
}

TEST (Spectrum, AttackAndRelease)
{
    auto analyser = preparedAnalyser();
    std::vector<Frame> frames;
    for (int n = 0; n < 8; ++n)
    {
        analyser->pushBlock (sineBlock (2048, binSine, 0.5f, (int64_t) n * 2048));
        frames.emplace_back();
        ASSERT_TRUE (analyser->fetchFrame (frames.back().data()));
    }

    // The first frame is 40 % of the steady magnitude; frame n holds 1 - 0.6^n
    // of it and never more.
    const auto pointNear = [] (double hz) {
        int best = 0;
        for (int i = 0; i < SpectrumAnalyser::numPoints; ++i)
            if (std::abs (SpectrumAnalyser::pointFrequency (i) - hz) < std::abs (SpectrumAnalyser::pointFrequency (best) - hz))
                best = i;
        return (size_t) best;
    };
    const auto p = pointNear (binSine);
    const auto steady = frames[0][p] / 0.4f;
    EXPECT_GT (steady, 0.05f);
    for (size_t n = 0; n < frames.size(); ++n)
    {
        const auto expected = steady * (1.0f - std::pow (0.6f, (float) (n + 1)));
        EXPECT_NEAR (frames[n][p], expected, steady * 1.0e-5f) << "frame " << n + 1;
        EXPECT_LE (frames[n][p], steady * (1.0f + 1.0e-6f));
    }
    EXPECT_NEAR (frames[4][p] / steady, 0.92f, 0.005f);

    // Silence: every point decays by 0.85 per frame.
    Frame previous = frames.back();
    for (int n = 0; n < 3; ++n)
    {
        analyser->pushBlock (sineBlock (2048, binSine, 0.0f));
        Frame now {};
        ASSERT_TRUE (analyser->fetchFrame (now.data()));
        for (size_t i = 0; i < now.size(); ++i)
            ASSERT_FLOAT_EQ (now[i], previous[i] * 0.85f) << "point " << i;
        previous = now;
    }

    // prepare starts the smoothing from zero again.
    analyser->prepare (sampleRate);
    EXPECT_FALSE (analyser->fetchFrame (previous.data()));
    analyser->pushBlock (sineBlock (2048, binSine, 0.5f));
    ASSERT_TRUE (analyser->fetchFrame (previous.data()));
    EXPECT_FLOAT_EQ (previous[p], frames[0][p]);
}

TEST (Spectrum, NonFiniteInputDoesNotStick)
{
    auto analyser = preparedAnalyser();
    auto bad = sineBlock (2048, binSine, 0.5f);
    bad.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    analyser->pushBlock (bad);
    Frame frame {};
    ASSERT_TRUE (analyser->fetchFrame (frame.data()));
    analyser->pushBlock (sineBlock (2048, binSine, 0.5f));
    ASSERT_TRUE (analyser->fetchFrame (frame.data()));
    for (auto v : frame)
        ASSERT_TRUE (std::isfinite (v));
}

// A reader fetching while the audio thread publishes gets whole frames only: each
// fetched frame equals one frame of an undisturbed run, in order.
TEST (Spectrum, FetchedFramesAreNeverMixed)
{
    constexpr int numFrames = 400;
    auto blockFor = [] (int n) {
        // Level changes from frame to frame so that neighbouring frames differ.
        return sineBlock (2048, binSine * (1 + n % 5), 0.1f + 0.2f * (float) (n % 3), (int64_t) n * 2048);
    };
    std::vector<juce::AudioBuffer<float>> blocks;
    for (int n = 0; n < numFrames; ++n)
        blocks.push_back (blockFor (n));

    std::vector<Frame> reference (numFrames);
    {
        auto analyser = preparedAnalyser();
        for (int n = 0; n < numFrames; ++n)
        {
            analyser->pushBlock (blocks[(size_t) n]);
            ASSERT_TRUE (analyser->fetchFrame (reference[(size_t) n].data()));
        }
    }

    auto analyser = preparedAnalyser();
    std::atomic<bool> running { true };
    std::vector<Frame> fetched;
    fetched.reserve (numFrames);
    std::thread reader ([&] {
        Frame frame {};
        while (running.load())
            if (analyser->fetchFrame (frame.data()))
                fetched.push_back (frame);
    });
    for (const auto& block : blocks)
        analyser->pushBlock (block);
    running = false;
    reader.join();
    Frame last {};
    if (analyser->fetchFrame (last.data()))
        fetched.push_back (last);

    ASSERT_FALSE (fetched.empty());
    size_t next = 0;
    for (const auto& frame : fetched)
    {
        while (next < reference.size() && reference[next] != frame)
            ++next;
        ASSERT_LT (next, reference.size()) << "a fetched frame matches no whole frame (or came out of order)";
        ++next;
    }
}
