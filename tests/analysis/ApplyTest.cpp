// Apply through the processor: parameters, the sub-peak cut and the message.
#include "SignalRig.h"
#include "analysis/ApplyMessage.h"

#include <gtest/gtest.h>

#include <map>

using namespace AnalysisTesting;

namespace
{
// Counts how many parameter-change notifications the processor sends for each parameter index.
struct ChangeRecorder : juce::AudioProcessorListener
{
    std::map<int, int> changesPerParameter;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changesPerParameter[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Reads the parameter's current raw value straight from the value tree state.
float rawValue (QuorvixProcessor& p, const juce::ParameterID& id)
{
    return p.parameters.getRawParameterValue (id.getParamID())->load();
}

// Maps a parameter id to the index that listener callbacks report.
int indexOf (QuorvixProcessor& p, const juce::ParameterID& id)
{
    return p.parameters.getParameter (id.getParamID())->getParameterIndex();
}
} // namespace

// Pressing apply before any analysis must leave every parameter, the cut and the message at their
// defaults.
TEST (Apply, NothingChangesBeforeAnyAnalysis)
{
    Rig rig;
    auto& p = *rig.processor;
    ChangeRecorder recorder;
    p.addListener (&recorder);
    p.applySuggestions();
    p.removeListener (&recorder);

    EXPECT_TRUE (recorder.changesPerParameter.empty());
    // Mud 0, mix 100, cut frequency 0 and Q 1.4 are the defaults the later checks return to.
    EXPECT_EQ (rawValue (p, kParamMud), 0.0f);
    EXPECT_EQ (rawValue (p, kParamMix), 100.0f);
    EXPECT_EQ (p.peakCutFrequency.load(), 0.0f);
    EXPECT_EQ (p.peakCutQ.load(), 1.4f);
    EXPECT_TRUE (p.getApplyMessage().isEmpty());
}

TEST (Apply, WritesSuggestionsCutAndMessage)
{
    Rig rig;
    auto& p = *rig.processor;
    // Two seconds of a 50 Hz sine must yield a result with a sub peak, which the rest of the test
    // depends on.
    rig.play (sine (50.0f, 0.4f), twoSeconds);
    const auto r = rig.analyse();
    ASSERT_TRUE (r.hasPeak);

    ChangeRecorder recorder;
    p.addListener (&recorder);
    p.applySuggestions();
    p.removeListener (&recorder);

    // Each of the four suggested parameters is written once and the host hears about it exactly
    // once.
    for (const auto* id : { &kParamMud, &kParamTightness, &kParamFocus, &kParamMix })
        EXPECT_EQ (recorder.changesPerParameter[indexOf (p, *id)], 1) << id->getParamID() << " written once, host notified";
    // Output gain is never among the parameters that apply writes.
    EXPECT_EQ (recorder.changesPerParameter.count (indexOf (p, kParamOutputGain)), 0u);

    // Compared within 0.051 rather than exactly.
    EXPECT_NEAR (rawValue (p, kParamMud), r.suggestedMud, 0.051f);
    EXPECT_NEAR (rawValue (p, kParamTightness), r.suggestedTightness, 0.051f);
    EXPECT_NEAR (rawValue (p, kParamFocus), r.suggestedFocus, 0.051f);
    EXPECT_NEAR (rawValue (p, kParamMix), r.suggestedMix, 0.051f);

    // The cut values are copied from the result unchanged, so these checks are exact.
    EXPECT_EQ (p.peakCutFrequency.load(), r.peakFrequency);
    EXPECT_EQ (p.peakCutGainDb.load(), r.peakGainDb);
    EXPECT_EQ (p.peakCutQ.load(), r.peakQ);

    EXPECT_EQ (p.getApplyMessage(), buildApplyMessage (r, 0.0f, 0.0f));
    EXPECT_FALSE (p.getApplyMessage().isEmpty());

    // Pressed again on the same result: nothing moves any more.
    p.applySuggestions();
    EXPECT_EQ (p.getApplyMessage(),
               juce::String ("Settings were already close to the suggested values. No significant change applied."));

    // A result without a peak takes the cut back to neutral.
    rig.play (sine (250.0f, 0.4f), twoSeconds);
    // A 250 Hz sine gives a result without a peak.
    ASSERT_FALSE (rig.analyse().hasPeak);
    EXPECT_TRUE (p.getApplyMessage().isEmpty()) << "a finished analysis empties the message";
    p.applySuggestions();
    EXPECT_EQ (p.peakCutFrequency.load(), 0.0f);
    EXPECT_EQ (p.peakCutGainDb.load(), 0.0f);
    EXPECT_EQ (p.peakCutQ.load(), 1.4f);
}

// runAnalysis clears the apply message even when nothing new was captured, while it writes the
// explanation again from the stored result.
TEST (Apply, RunAnalysisEmptiesTheMessageEvenWithoutANewResult)
{
    Rig rig;
    auto& p = *rig.processor;
    EXPECT_TRUE (p.getExplanationText().isEmpty());
    rig.play (sine (250.0f, 0.4f), twoSeconds);
    rig.analyse();
    p.applySuggestions();
    ASSERT_FALSE (p.getApplyMessage().isEmpty());
    const auto explanation = p.getExplanationText();
    EXPECT_FALSE (explanation.isEmpty());

    p.runAnalysis(); // nothing captured since: no new result
    EXPECT_TRUE (p.getApplyMessage().isEmpty());
    EXPECT_EQ (p.getExplanationText(), explanation) << "written again from the stored result";
}
