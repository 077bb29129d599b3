// Analysis demo: plays the demo signal into the plug-in's processor, lets it
// judge the low end exactly as an open editor would, prints the verdict, applies
// the suggestions and writes two pictures of the editor (before any analysis,
// and after the analysis was applied).
//
//   quorvix-analyse [output folder]

#include "DemoSignal.h"
#include "core/QuorvixProcessor.h"
#include "ui/EditorSnapshot.h"

#include <iostream>

namespace
{
void playBlocks (QuorvixProcessor& processor, const juce::AudioBuffer<float>& signal, int& position, int blocks)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, Quorvix::Demo::blockSize);
    for (int i = 0; i < blocks; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < Quorvix::Demo::blockSize; ++s)
                block.setSample (c, s, signal.getSample (c, (position + s) % signal.getNumSamples()));
        position = (position + Quorvix::Demo::blockSize) % signal.getNumSamples();
        processor.processBlock (block, midi);
    }
}

juce::String percent (float value)
{
    return juce::String (value, 1) + " %";
}

int run (const juce::File& folder)
{
    QuorvixProcessor processor;
    processor.prepareToPlay (Quorvix::Demo::sampleRate, Quorvix::Demo::blockSize);
    const auto signal = Quorvix::Demo::makeDemoSignal();
    int position = 0;

    const auto before = folder.getChildFile ("editor-before.png");
    if (! Quorvix::writeEditorSnapshot (processor, before))
        return 1;

    // Play until the capture says it has heard enough, then finish the analysis
    // the way the editor's timer does.
    int blocks = 0;
    while (! processor.analyser.analysisDone && blocks < 2000)
    {
        playBlocks (processor, signal, position, 1);
        ++blocks;
    }
    processor.runAnalysis();
    const auto result = processor.getAnalysisResult();
    if (! result.valid)
    {
        std::cerr << "The analysis did not finish\n";
        return 1;
    }

    std::cout << "Analysed " << juce::String (blocks * Quorvix::Demo::blockSize / Quorvix::Demo::sampleRate, 2)
              << " s of the demo signal (target: mix bus)\n"
              << "  Class        " << result.title << "\n"
              << "  Confidence   " << result.confidenceText << "\n"
              << "  Levels       broadband " << juce::String (result.levelDb[0], 1) << " dB, sub "
              << juce::String (result.levelDb[1], 1) << " dB, low-mid " << juce::String (result.levelDb[2], 1)
              << " dB, mid " << juce::String (result.levelDb[3], 1) << " dB\n"
              << "  Suggestions  mud " << percent (result.suggestedMud) << ", tightness "
              << percent (result.suggestedTightness) << ", focus " << percent (result.suggestedFocus) << ", mix "
              << percent (result.suggestedMix) << "\n";
    if (result.hasPeak)
        std::cout << "  Sub peak     " << juce::String (result.peakFrequency, 1) << " Hz, cut "
                  << juce::String (result.peakGainDb, 1) << " dB at Q " << juce::String (result.peakQ, 2) << "\n";
    std::cout << "  Detail       " << result.detail << "\n\n"
              << "Explanation\n  " << processor.getExplanationText() << "\n\n";

    processor.applySuggestions();
    std::cout << "Apply\n  " << processor.getApplyMessage() << "\n  Now:";
    for (auto* param : processor.getParameters())
        std::cout << " " << param->getName (32) << " " << param->getCurrentValueAsText() << ";";
    std::cout << " sub-peak cut " << processor.peakCutFrequency.load() << " Hz / " << processor.peakCutGainDb.load()
              << " dB\n\n";

    // Let the new settings and both spectra settle, then picture the editor.
    playBlocks (processor, signal, position, 100);
    const auto after = folder.getChildFile ("editor-after.png");
    if (! Quorvix::writeEditorSnapshot (processor, after, 3))
        return 1;

    std::cout << "Editor pictures\n  " << before.getFullPathName() << "\n  " << after.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory();
    folder.createDirectory();
    return run (folder);
}
