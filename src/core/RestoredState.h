#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Quorvix
{
// False for a block in the framework's XML wrapper whose text the framework's
// XML parser cannot be trusted with: text that is not valid UTF-8 (the parser
// reads past the end of a truncated multi-byte sequence), or that holds a
// processing instruction ("<?") after the XML declaration (the parser loops for
// ever on one that follows character data). The plug-in never writes either; the
// restore refuses such a block as a whole. Blocks the framework refuses anyway
// (no wrapper, no text) pass.
bool isSafeStateText (const void* data, int sizeInBytes);

// What a restore takes from a state tree a host handed back: for each parameter
// the tree names, its value as a finite number clamped to the parameter's range
// (a value that is no finite number gives the default, as a missing one does).
// Everything else - foreign children and attributes, text that would not save
// back byte for byte - is left out, so the next save writes only what the
// plug-in holds. Parameters the tree does not name keep their current values.
// Every parameter has an entry, in the order of the framework's own tree.
juce::ValueTree cleanRestoredState (const juce::ValueTree& incoming, const juce::AudioProcessorValueTreeState& parameters);

// The tree's "targetMode" as an integer clamped to 0..3; 0 when it is missing or
// no number.
int restoredTargetMode (const juce::ValueTree& incoming);
} // namespace Quorvix
