// The processor's analysis interface and Apply: message-thread code that finishes
// analyses, keeps the two texts and writes suggestions into the parameters.
#include "analysis/ApplyMessage.h"
#include "analysis/Explanation.h"
#include "core/QuorvixProcessor.h"

float QuorvixProcessor::getAnalysisProgress() const noexcept
{
    return analyser.getProgress();
}

Quorvix::AnalysisResult QuorvixProcessor::getAnalysisResult() const
{
    return analyser.getResult();
}

void QuorvixProcessor::clearApplyMessage()
{
    const juce::ScopedWriteLock lock (textLock);
    applyMessage = juce::String();
}

juce::String QuorvixProcessor::getApplyMessage() const
{
    const juce::ScopedReadLock lock (textLock);
    return applyMessage;
}

juce::String QuorvixProcessor::getExplanationText() const
{
    const juce::ScopedReadLock lock (textLock);
    return explanationText;
}

void QuorvixProcessor::runAnalysis()
{
    clearApplyMessage();

    // No lock of ours is held while the analyser measures and takes its own.
    const auto mode = getTargetMode();
    analyser.finish (mode);
    const auto text = Quorvix::buildExplanation (analyser.getResult(), mode);

    const juce::ScopedWriteLock lock (textLock);
    explanationText = text;
}

void QuorvixProcessor::applySuggestions()
{
    const auto result = getAnalysisResult();
    if (! result.valid)
        return;

    const auto previousMud = parameters.getRawParameterValue (kParamMud.getParamID())->load();
    const auto previousTightness = parameters.getRawParameterValue (kParamTightness.getParamID())->load();

    const std::pair<const juce::ParameterID*, float> writes[] = {
        { &kParamMud, result.suggestedMud },
        { &kParamTightness, result.suggestedTightness },
        { &kParamFocus, result.suggestedFocus },
        { &kParamMix, result.suggestedMix },
    };
    for (const auto& [id, value] : writes)
    {
        const auto& paramId = id->getParamID();
        if (auto* parameter = parameters.getParameter (paramId))
            parameter->setValueNotifyingHost (parameters.getParameterRange (paramId).convertTo0to1 (value));
    }

    // The cut follows the same question as the result's detail line: a found peak
    // gets its cut, anything else the neutral setting.
    peakCutFrequency.store (result.hasPeak ? result.peakFrequency : 0.0f, std::memory_order_relaxed);
    peakCutGainDb.store (result.hasPeak ? result.peakGainDb : 0.0f, std::memory_order_relaxed);
    peakCutQ.store (result.hasPeak ? result.peakQ : 1.4f, std::memory_order_relaxed);

    const auto message = Quorvix::buildApplyMessage (result, previousMud, previousTightness);
    const juce::ScopedWriteLock lock (textLock);
    applyMessage = message;
}
