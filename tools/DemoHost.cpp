// Demo host: loads the installed VST3 bundle the way a DAW does, prints what the
// host learns about it, renders the demo signal through it with non-default
// settings and writes input and output as WAV files.
//
//   quorvix-demo [bundle] [output folder]
//
// The bundle defaults to ~/.vst3/Quorvix Veldspar.vst3, the folder to the
// current one.

#include "DemoSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    // The old file is removed first because a JUCE file output stream writes onto an existing file
    // rather than replacing it.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    // Stereo, 24 bits, at the demo sample rate, with no metadata.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), Quorvix::Demo::sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The stream is released only once the writer exists. On failure the unique_ptr still deletes
    // it, and on success the writer does; releasing it earlier or never would leak it or free it
    // twice.
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

int run (const juce::File& bundle, const juce::File& outputFolder)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Fills types with the descriptions found in the bundle; only the first one is loaded.
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        std::cerr << "No VST3 plug-in found in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    const auto& type = *types[0];
    std::cout << "Plug-in   " << type.name << "\n"
              << "Vendor    " << type.manufacturerName << "\n"
              << "Version   " << type.version << "\n"
              << "Category  " << type.category << "\n"
              << "Id        " << type.createIdentifierString() << "\n\n";

    juce::String error;
    // Creates the instance at the demo rate and block size; on failure, error holds the reason.
    auto plugin = format.createInstanceFromDescription (type, Quorvix::Demo::sampleRate, Quorvix::Demo::blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "Could not load the plug-in: " << error << "\n";
        return 1;
    }

    // Non-default settings: a strong mud cut, some tightness, a narrower focus,
    // 80 % wet and 2 dB of make-up gain.
    const float settings[] = { 0.6f, 0.4f, 0.75f, 0.8f, 26.0f / 36.0f };
    // The settings are normalised values matched to the first five parameters by index, and any
    // later parameters keep their defaults.
    std::cout << "Parameters (default -> demo setting)\n";
    for (int i = 0; i < plugin->getParameters().size(); ++i)
    {
        auto* param = plugin->getParameters()[i];
        // Read before the change, so the printed default is not the demo setting.
        const auto defaultText = param->getText (param->getDefaultValue(), 32);
        if (i < 5)
            param->setValueNotifyingHost (settings[i]);
        std::cout << "  " << param->getName (32).paddedRight (' ', 12) << " " << defaultText.paddedRight (' ', 9)
                  << " -> " << param->getCurrentValueAsText() << "  [" << param->getLabel() << "]\n";
    }

    const auto input = Quorvix::Demo::makeDemoSignal();
    juce::AudioBuffer<float> output;
    // Processing works in place on this copy, which leaves input untouched for its WAV file and
    // for the band comparison.
    output.makeCopyOf (input);

    // The layout is set to two inputs and two outputs before prepareToPlay, so the plug-in
    // prepares for stereo.
    plugin->setPlayConfigDetails (2, 2, Quorvix::Demo::sampleRate, Quorvix::Demo::blockSize);
    plugin->prepareToPlay (Quorvix::Demo::sampleRate, Quorvix::Demo::blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += Quorvix::Demo::blockSize)
    {
        // The last block may be short: with 1000 samples and 512-sample blocks, the lengths are
        // 512 and then 488.
        const auto length = juce::jmin (Quorvix::Demo::blockSize, output.getNumSamples() - start);
        // This buffer refers to output's channels from start onward without copying, so the
        // plug-in writes straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
        plugin->processBlock (block, midi);
    }
    plugin->releaseResources();

    const auto inputFile = outputFolder.getChildFile ("demo-input.wav");
    const auto outputFile = outputFolder.getChildFile ("demo-output.wav");
    // The output file is only attempted once the input file was written.
    if (! writeWav (input, inputFile) || ! writeWav (output, outputFile))
    {
        std::cerr << "Could not write the WAV files into " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "\nRendered " << Quorvix::Demo::seconds << " s at " << Quorvix::Demo::sampleRate << " Hz\n"
              << "  in:  " << inputFile.getFullPathName() << "\n"
              << "  out: " << outputFile.getFullPathName() << "\n\n"
              << "Band level (dB)           input   output   change\n";
    for (const auto& band : Quorvix::Demo::bands)
    {
        // The change column is output minus input in dB, so a negative value is a cut in that
        // band.
        const auto in = Quorvix::Demo::bandLevelDb (input, band);
        const auto out = Quorvix::Demo::bandLevelDb (output, band);
        std::cout << "  " << juce::String (band.name).paddedRight (' ', 22) << juce::String (in, 1).paddedLeft (' ', 7)
                  << juce::String (out, 1).paddedLeft (' ', 9) << juce::String (out - in, 1).paddedLeft (' ', 9) << "\n";
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The GUI initialiser sets up the message manager that plug-in loading and the instance rely
    // on.
    juce::ScopedJuceInitialiser_GUI juce;
    // Arguments resolve against the current directory; an absolute path is taken as given.
    const auto bundle = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                       .getChildFile (".vst3/Quorvix Veldspar.vst3");
    const auto folder = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                 : juce::File::getCurrentWorkingDirectory();
    // The result is not checked, so a folder that cannot be made shows up later as the WAV-writing
    // error.
    folder.createDirectory();
    return run (bundle, folder);
}
