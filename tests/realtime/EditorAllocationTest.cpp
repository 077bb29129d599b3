// With an editor open and its timer finishing analyses, moving knobs and
// applying suggestions, the audio thread still never touches the heap.
#include "support/CountingAllocator.h"
#include "ui/LiveEditorRun.h"

using namespace Quorvix::Testing;

TEST (AudioThreadWithEditor, ProcessBlockAllocatesNothingWhileTheEditorTicks)
{
    QuorvixProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);

    constexpr int warmUpBlocks = 8;
    std::size_t allocations = 0;
    const auto stats = runEditorAgainstAudio (processor, *editor, 1200, [&] (int block, auto&& process)
    {
        if (block < warmUpBlocks)
        {
            process();
            return;
        }
        ScopedAllocationCount counter;
        process();
        allocations += counter.count();
    });

    EXPECT_EQ (allocations, 0u) << "over " << stats.blocks << " blocks and " << stats.ticks << " editor ticks";
    EXPECT_GT (stats.ticks, 0);
    RecordProperty ("analysesFinishedWhileAudioRan", stats.analysesSeen);
    editor->timerCallback();
    EXPECT_TRUE (processor.getAnalysisResult().valid);
}
