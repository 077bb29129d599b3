// What hosts do to the audio path of the built VST3: new sample rates on a living
// instance, block sizes that change from call to call (empty, odd, larger than
// announced), several instances at once, and NaN or infinity in the input.

#include "StressHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <thread>

using namespace Quorvix::Stress;

namespace
{
constexpr double sineFrequency = 250.0;

double gainDb (double ratio)
{
    return 20.0 * std::log10 (ratio);
}
} // namespace

// One instance lives through every rate. At each rate it first gets material, then
// a 250 Hz tone with "mud" at 100 %: the cut lands on 250 Hz (-15 dB) only if the
// chain really took the new rate.
TEST (HostStress, ReprepareAtEveryRateKeepsTheCutAt250Hz)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    setParameters (*plugin, { { mud, 1.0f } });

    int blocks = 0;
    bool first = true;
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        // A host either releases first or prepares an active instance again; both
        // must reach the plug-in.
        if (! first && rate != 88200.0)
            plugin->releaseResources();
        first = false;
        plugin->prepareToPlay (rate, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        Material material (rate);
        for (int done = 0; done < (int) (0.25 * rate); done += 512, ++blocks)
        {
            material.fill (buffer);
            process (*plugin, buffer);
            ASSERT_TRUE (allFinite (buffer));
        }

        // 0.3 s of the tone; the smoothers settle within 50 ms.
        const auto length = (int) (0.3 * rate);
        juce::AudioBuffer<float> tone (2, length);
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * sineFrequency * i / rate));
        const auto inputRms = rms (tone, 0, length / 2);
        for (int start = 0; start < length; start += 512, ++blocks)
        {
            const auto n = juce::jmin (512, length - start);
            juce::AudioBuffer<float> view (tone.getArrayOfWritePointers(), 2, start, n);
            process (*plugin, view);
        }
        ASSERT_TRUE (allFinite (tone));
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (gainDb (rms (tone, c, length / 2) / inputRms), -15.0, 0.5) << "channel " << c;
    }
    RecordProperty ("blocks", blocks);
    std::printf ("[ figures  ] 7 prepares at 6 rates, %d blocks\n", blocks);
}

// Blocks of every awkward size, prepared for 512: the output must equal that of an
// instance fed steady 64-sample blocks, sample for sample.
TEST (HostStress, VaryingBlockSizesMatchSteadyBlocks)
{
    constexpr double rate = 48000.0;
    const int sizes[] = { 0, 1, 17, 64, 511, 4096, 4097, 8192, 8193, 10000 };
    constexpr int rounds = 3;

    auto varying = loadPlugin (rate, 512);
    auto steady = loadPlugin (rate, 512);
    ASSERT_TRUE (varying != nullptr && steady != nullptr);

    for (auto* plugin : { varying.get(), steady.get() })
    {
        setParameters (*plugin, { { mud, 0.6f }, { tightness, 0.4f }, { focus, 0.3f }, { mix, 0.7f }, { outputGain, 0.5f } });
        // Let the smoothers settle, so that coefficients no longer depend on where
        // blocks start.
        juce::AudioBuffer<float> warm (2, 480);
        Material material (rate, 7);
        for (int i = 0; i < 20; ++i)
        {
            material.fill (warm);
            process (*plugin, warm);
        }
    }

    int total = 0;
    for (int r = 0; r < rounds; ++r)
        for (auto size : sizes)
            total += size;

    juce::AudioBuffer<float> input (2, total);
    Material (rate, 11).fill (input);
    juce::AudioBuffer<float> a (input), b (input);

    int blocks = 0;
    int start = 0;
    for (int r = 0; r < rounds; ++r)
    {
        // Each round in another order (steps coprime with 10 visit every size once),
        // so that every size follows several others.
        const int step[rounds] = { 1, 3, 7 };
        for (int k = 0; k < (int) std::size (sizes); ++k, ++blocks)
        {
            const auto size = sizes[(k * step[r]) % (int) std::size (sizes)];
            juce::AudioBuffer<float> view (a.getArrayOfWritePointers(), 2, start, size);
            process (*varying, view);
            start += size;
        }
    }
    ASSERT_EQ (start, total);

    for (int s = 0; s < total; s += 64)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, s, juce::jmin (64, total - s));
        process (*steady, view);
    }

    ASSERT_TRUE (allFinite (a));
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    EXPECT_LT (worst, 1.0e-4f);
    // And the path was not a pass-through: the settings changed the signal.
    EXPECT_GT (std::abs (rms (a, 0) - rms (input, 0)), 0.01);
    RecordProperty ("blocks", blocks);
    std::printf ("[ figures  ] %d varying blocks (%d samples) against %d steady ones\n", blocks, total, (total + 63) / 64);
}

// Four instances with different settings, each on its own thread at the same time,
// give exactly what each gives alone: no state is shared between instances.
TEST (HostStress, SeveralInstancesInOneProcessStayIndependent)
{
    constexpr double rate = 44100.0;
    constexpr int instances = 4;
    constexpr int blockSize = 256;
    constexpr int blocks = 400;

    const auto run = [&] (juce::AudioPluginInstance& plugin, int which, juce::AudioBuffer<float>& out)
    {
        setParameters (plugin, { { mud, 0.2f * (float) which }, { tightness, 0.9f - 0.2f * (float) which }, { mix, 0.5f + 0.1f * (float) which } });
        Material material (rate, which + 1);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            material.fill (block);
            process (plugin, block);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }
    };

    std::vector<juce::AudioBuffer<float>> alone, together;
    for (int i = 0; i < instances; ++i)
    {
        alone.emplace_back (2, blocks * blockSize);
        together.emplace_back (2, blocks * blockSize);
        auto plugin = loadPlugin (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        run (*plugin, i, alone.back());
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < instances; ++i)
    {
        plugins.push_back (loadPlugin (rate, blockSize));
        ASSERT_NE (plugins.back(), nullptr);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i)
        threads.emplace_back ([&, i] { run (*plugins[(size_t) i], i, together[(size_t) i]); });
    for (auto& t : threads)
        t.join();

    for (int i = 0; i < instances; ++i)
    {
        ASSERT_TRUE (allFinite (together[(size_t) i]));
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < blocks * blockSize; ++s)
                ASSERT_EQ (together[(size_t) i].getSample (c, s), alone[(size_t) i].getSample (c, s))
                    << "instance " << i << " channel " << c << " sample " << s;
    }
    RecordProperty ("blocks", instances * blocks * 2);
    std::printf ("[ figures  ] %d instances, %d blocks\n", instances * 2, instances * blocks * 2);
}

// A NaN or an infinity in one block must not leave the plug-in producing NaN (or
// silence) for ever: from the next block on the output is finite and follows the
// input again.
TEST (HostStress, NonFiniteInputRecoversFromTheNextBlock)
{
    struct Case
    {
        const char* name;
        float value;
        int channel; // -1: both
        int position; // -1: last sample
        int blockSize;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "NaN at the first sample", nan, -1, 0, 512 },
        { "NaN in the middle, left only", nan, 0, 200, 512 },
        { "NaN at the last sample", nan, -1, -1, 512 },
        { "+inf in the middle", inf, -1, 300, 512 },
        { "-inf at the last sample, right only", -inf, 1, -1, 512 },
        { "NaN in the first part of a 6000-sample block", nan, -1, 100, 6000 },
        { "NaN at the last sample of a 6000-sample block", nan, -1, -1, 6000 },
    };

    constexpr double rate = 48000.0;
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        auto plugin = loadPlugin (rate, 512);
        ASSERT_NE (plugin, nullptr);
        setParameters (*plugin, { { mud, 1.0f }, { tightness, 0.8f }, { focus, 0.9f } });

        Material material (rate, 3);
        juce::AudioBuffer<float> block (2, 512);
        for (int i = 0; i < 20; ++i)
        {
            material.fill (block);
            process (*plugin, block);
        }

        juce::AudioBuffer<float> poisoned (2, test.blockSize);
        material.fill (poisoned);
        const auto at = test.position < 0 ? test.blockSize - 1 : test.position;
        for (int c = 0; c < 2; ++c)
            if (test.channel < 0 || test.channel == c)
                poisoned.setSample (c, at, test.value);
        process (*plugin, poisoned);

        for (int i = 0; i < 4; ++i)
        {
            juce::AudioBuffer<float> in (2, 512);
            material.fill (in);
            block.makeCopyOf (in);
            process (*plugin, block);
            ASSERT_TRUE (allFinite (block)) << "block " << i << " after the bad one";
            for (int c = 0; c < 2; ++c)
            {
                // The cuts take some level away, but the material is still there.
                const auto ratio = rms (block, c) / rms (in, c);
                EXPECT_GT (ratio, 0.2) << "block " << i << " channel " << c;
                EXPECT_LT (ratio, 1.1) << "block " << i << " channel " << c;
            }
        }
    }
}

// A host may hand the VST3 interface fewer channels than the bus layout says, or
// none. JUCE's host cannot, so this goes to IAudioProcessor::process directly.
// The plug-in must neither read nor write outside what it was given, must give
// finite output, and must process normally afterwards.
TEST (HostStress, FewerChannelsThanTheLayoutThroughTheVst3Interface)
{
    constexpr double rate = 48000.0;
    constexpr int n = 256;
    auto plugin = loadPlugin (rate, n);
    ASSERT_NE (plugin, nullptr);

    auto* component = static_cast<Steinberg::Vst::IComponent*> (plugin->getPlatformSpecificData());
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IAudioProcessor* audio = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&audio)), Steinberg::kResultOk);

    struct Shape
    {
        int inputChannels, outputChannels;
    };
    const Shape shapes[] = { { 1, 1 }, { 1, 2 }, { 2, 1 }, { 0, 2 }, { 2, 0 }, { 0, 0 } };

    Material material (rate, 13);
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (testing::Message() << shape.inputChannels << " in, " << shape.outputChannels << " out");
        juce::AudioBuffer<float> in (2, n), out (2, n);
        material.fill (in);
        out.clear();
        // Pointer arrays of exactly the announced size: under AddressSanitizer a
        // read of a channel that was not given is reported.
        std::vector<float*> inPointers, outPointers;
        for (int c = 0; c < shape.inputChannels; ++c)
            inPointers.push_back (in.getWritePointer (c));
        for (int c = 0; c < shape.outputChannels; ++c)
            outPointers.push_back (out.getWritePointer (c));

        Steinberg::Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = shape.inputChannels;
        inBus.channelBuffers32 = inPointers.data();
        outBus.numChannels = shape.outputChannels;
        outBus.channelBuffers32 = outPointers.data();

        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        audio->process (data);

        EXPECT_TRUE (allFinite (out));
    }
    audio->release();

    // Afterwards a regular stereo block comes through with its level.
    juce::AudioBuffer<float> block (2, n);
    for (int i = 0; i < 4; ++i)
    {
        material.fill (block);
        juce::AudioBuffer<float> input (block);
        process (*plugin, block);
        ASSERT_TRUE (allFinite (block));
        if (i == 3)
            EXPECT_NEAR (rms (block, 0) / rms (input, 0), 1.0, 0.05);
    }
}
