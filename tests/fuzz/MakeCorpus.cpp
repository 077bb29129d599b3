// Writes the fuzzer's seed corpus: states saved by the processor itself, for a
// spread of parameter values and every target mode. Usage: QuorvixStateCorpus <folder>

#include "core/QuorvixProcessor.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Kept alive for the whole run, so JUCE stays initialised while the processors below are built
    // and saved.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    struct Seed
    {
        const char* name;
        float mud, tightness, focus, mix, outputGain;
        int targetMode;
    };
    const Seed seeds[] = {
        { "defaults", 0.0f, 0.0f, 50.0f, 100.0f, 0.0f, 0 },
        { "bass", 35.5f, 60.2f, 20.0f, 80.0f, -3.5f, 1 },
        { "kick", 100.0f, 100.0f, 100.0f, 0.0f, 12.0f, 2 },
        { "drums-low", 0.1f, 99.9f, 0.0f, 50.0f, -24.0f, 3 },
    };

    for (const auto& seed : seeds)
    {
        QuorvixProcessor processor;
        // Values are in each parameter's own units. convertTo0to1 then maps them to the normalised
        // value that setValueNotifyingHost takes.
        const std::pair<const juce::ParameterID*, float> values[] = {
            { &kParamMud, seed.mud }, { &kParamTightness, seed.tightness }, { &kParamFocus, seed.focus },
            { &kParamMix, seed.mix }, { &kParamOutputGain, seed.outputGain }
        };
        for (const auto& [id, value] : values)
        {
            auto* parameter = processor.parameters.getParameter (id->getParamID());
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        // The four seeds use target modes 0, 1, 2 and 3 once each.
        processor.setTargetMode (static_cast<Quorvix::TargetMode> (seed.targetMode));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Files are named saved-<seed name> and replaced on each run, so the folder can be
        // regenerated in place.
        folder.getChildFile (juce::String ("saved-") + seed.name).replaceWithData (state.getData(), state.getSize());
    }
    return 0;
}
