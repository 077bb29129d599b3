/*
 * Builds an editor, ticks its timer by hand, captures its bounds as an image, releases the editor,
 * then writes the image as PNG.
 */
#include "ui/EditorSnapshot.h"

#include "core/QuorvixProcessor.h"
#include "ui/QuorvixEditor.h"

namespace Quorvix
{
bool writeEditorSnapshot (QuorvixProcessor& processor, const juce::File& pngFile, int timerTicks)
{
    auto editor = std::make_unique<QuorvixEditor> (processor);
    for (int i = 0; i < timerTicks; ++i)
        editor->timerCallback();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    // FileOutputStream appends to an existing file, so the old file is deleted to start fresh.
    pngFile.deleteFile();
    juce::FileOutputStream out (pngFile);
    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    // Reports success only when encoding, flush and stream status all succeed.
    return png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}
} // namespace Quorvix
