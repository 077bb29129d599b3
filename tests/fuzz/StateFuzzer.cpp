// libFuzzer target: arbitrary bytes handed to the processor's state restore.
// Whatever arrives, the processor must not crash, and afterwards either
//  - nothing changed (the block was refused as a whole), or
//  - every parameter holds a value inside its range, the target mode is 0..3,
//    the audio path still gives finite output, and saving then restoring the
//    new state gives back exactly the same state, here and in a fresh instance.
// Any broken rule aborts, which libFuzzer reports with the input that did it.

#include "core/QuorvixProcessor.h"
#include "core/RestoredState.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* rule)
{
    std::fprintf (stderr, "state fuzzer: %s\n", rule);
    std::abort();
}

juce::MemoryBlock save (QuorvixProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// What the restore must take: the framework's XML wrapper around text the
// framework's parser can be trusted with, holding a document that converts to a
// valid tree. Anything else is refused as a whole.
bool isAcceptable (const uint8_t* data, size_t size)
{
    if (! Quorvix::isSafeStateText (data, (int) size))
        return false;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
    return xml != nullptr && juce::ValueTree::fromXml (*xml).isValid();
}

void checkParameters (QuorvixProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const auto normalised = ranged->getValue();
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail ("a normalised parameter value outside 0..1");

        // The audio path reads the raw values.
        const auto raw = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        if (! (raw >= range.start && raw <= range.end))
            fail ("a raw parameter value outside its range");
    }

    const auto mode = static_cast<int> (processor.getTargetMode());
    if (mode < 0 || mode > 3)
        fail ("targetMode outside 0..3");
}

void checkAudioIsFinite (QuorvixProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * std::sin (0.1f * (float) i));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                fail ("non-finite output after a restore");
}

struct Rig
{
    Rig()
    {
        // Both instances live for the whole run; a new instance per input would
        // spend most of the time building parameter trees.
        for (auto* p : { &live, &fresh })
            p->prepareToPlay (44100.0, 64);
    }

    QuorvixProcessor live;
    QuorvixProcessor fresh;
};

// Random bytes make the framework report invalid UTF-8 through its assertion
// log; those reports are expected here and would only drown the fuzzer's output.
class QuietLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// Never deleted: JUCE's singletons and the two instances outlive every input.
juce::ScopedJuceInitialiser_GUI* juceLibrary = nullptr;
Rig* rig = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juceLibrary = new juce::ScopedJuceInitialiser_GUI();
    juce::Logger::setCurrentLogger (new QuietLogger());
    rig = new Rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = rig->live;
    const auto before = save (processor);
    processor.setStateInformation (data, (int) size);
    const auto after = save (processor);

    if (! isAcceptable (data, size))
    {
        if (after != before)
            fail ("a refused block changed the state");
        return 0;
    }

    checkParameters (processor);
    checkAudioIsFinite (processor);

    processor.setStateInformation (after.getData(), (int) after.getSize());
    if (save (processor) != after)
        fail ("save and restore do not round-trip");

    rig->fresh.setStateInformation (after.getData(), (int) after.getSize());
    if (save (rig->fresh) != after)
        fail ("a fresh instance restored from a saved state saves something else");
    checkParameters (rig->fresh);
    return 0;
}
