// The editor's timer driving a live processor while audio runs on another
// thread: capture hand-off, finished analyses, spectra, Apply, target changes
// and knob moves all cross threads here. Built with ThreadSanitizer in CI.
#include "ui/LiveEditorRun.h"

using namespace Quorvix::Testing;

TEST (EditorTimerConcurrency, TimerDrivesALiveProcessorWithoutRaces)
{
    QuorvixProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);

    // Six seconds of audio: enough for the capture to complete more than once.
    const auto stats = runEditorAgainstAudio (processor, *editor, 600, [] (int, auto&& process) { process(); });

    EXPECT_GT (stats.ticks, 0);
    RecordProperty ("analysesFinishedWhileAudioRan", stats.analysesSeen);

    // A capture that completed after the last tick is finished now.
    editor->timerCallback();
    EXPECT_TRUE (processor.getAnalysisResult().valid);
}
