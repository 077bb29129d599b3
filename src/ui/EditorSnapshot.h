#pragma once

#include <juce_core/juce_core.h>

class QuorvixProcessor;

namespace Quorvix
{
// Opens an editor on the processor without a window, lets its timer tick the
// given number of times (each tick pulls results, texts and spectra from the
// processor, as an open window would), renders it and writes it as a PNG.
// Message thread only. Returns false when the file could not be written.
bool writeEditorSnapshot (QuorvixProcessor& processor, const juce::File& pngFile, int timerTicks = 1);
} // namespace Quorvix
