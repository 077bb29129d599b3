// State blocks a host may hand back that the plug-in never wrote: values that are
// no numbers, text the framework's XML parser mishandles, foreign content. Each
// either changes nothing or leaves clean, in-range values that save back as they
// restored.

#include "core/QuorvixProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The result has the layout getStateInformation produces, so setStateInformation takes it for a
// saved block; for ten bytes of text the length field is 11, counting the zero byte.
juce::MemoryBlock wrap (const std::string& text)
{
    // The framework's binary wrapper: magic, text length, text, zero byte.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The root carries targetMode 2 unless other attributes are given; passing an empty string leaves
// the root with no attributes at all.
std::string document (const std::string& params, const std::string& rootAttributes = "targetMode=\"2\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuorvixVeldspar " + rootAttributes + ">" + params + "</QuorvixVeldspar>";
}

// The raw value is in the parameter's own units, not normalised: mud set to 0.3 reads back as 30.
float value (QuorvixProcessor& processor, const juce::ParameterID& id)
{
    return processor.parameters.getRawParameterValue (id.getParamID())->load();
}

juce::MemoryBlock save (QuorvixProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

// For each malformed block the state saved afterwards must equal, byte for byte, the state of an
// untouched processor.
TEST (StateRobustness, BlocksTheParserCannotBeTrustedWithChangeNothing)
{
    const std::string goodParams = "<PARAM id=\"mud\" value=\"40.0\"/>";
    const std::pair<const char*, std::string> cases[] = {
        // A truncated multi-byte sequence: the parser would read past its buffer.
        { "invalid UTF-8 at the end", document (goodParams) + "\xe2" },
        { "invalid UTF-8 in a value", document ("<PARAM id=\"mud\" value=\"40.0\xb3\"/>") },
        // A processing instruction after character data: the parser never returns.
        { "instruction after text", document ("<PARAM id=\"mud\" value=\"40.0\"/> x <?pi ?> y") },
    };

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        QuorvixProcessor processor;
        // Saved before the restore, so any change the bad block made would show in the comparison.
        const auto before = save (processor);
        const auto block = wrap (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (save (processor), before);
    }
}

// Each case restores one document, checks mud, mix and the target mode, then checks that the saved
// state drops foreign content and restores into a fresh processor unchanged.
TEST (StateRobustness, ValuesAreCleanedAndSaveBackAsRestored)
{
    struct Case
    {
        const char* name;
        std::string params;
        float expectedMud;
        float expectedMix;
    };
    // mud starts at 30 and mix at 60 here.
    const Case cases[] = {
        { "no number gives the default", "<PARAM id=\"mud\" value=\"nan\"/><PARAM id=\"mix\" value=\"inf\"/>", 0.0f, 100.0f },
        { "out of range is clamped", "<PARAM id=\"mud\" value=\"1e30\"/><PARAM id=\"mix\" value=\"-5\"/>", 100.0f, 0.0f },
        { "a missing parameter keeps its value", "<PARAM id=\"mud\" value=\"12.5\"/>", 12.5f, 60.0f },
        { "foreign content is left out", "<PARAM id=\"mud\" value=\"20\" extra=\"x\"/><Other a=\"b\"/>", 20.0f, 60.0f },
        { "a later entry wins", "<PARAM id=\"mud\" value=\"10\"/><PARAM id=\"mud\" value=\"70\"/>", 70.0f, 60.0f },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        QuorvixProcessor processor;
        processor.parameters.getParameter ("mud")->setValueNotifyingHost (0.3f);
        processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.6f);

        const auto block = wrap (document (test.params));
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (value (processor, kParamMud), test.expectedMud);
        EXPECT_FLOAT_EQ (value (processor, kParamMix), test.expectedMix);
        // The mode comes from the root attribute that document adds, and must survive whatever the
        // parameters contain.
        EXPECT_EQ (static_cast<int> (processor.getTargetMode()), 2);

        const auto saved = save (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        // Neither the foreign attribute nor the foreign element may be written back out.
        EXPECT_FALSE (xml->toString().contains ("Other") || xml->toString().contains ("extra"));
        QuorvixProcessor fresh;
        fresh.setStateInformation (saved.getData(), (int) saved.getSize());
        // The round trip must be stable: restoring the saved bytes and saving again gives the same
        // bytes.
        EXPECT_EQ (save (fresh), saved);
    }
}

// Any attribute text gives a mode from 0 to 3: values too large give 3, negative or non-numeric
// ones 0, fractions are cut down (2.9 gives 2), and a missing attribute gives 0.
TEST (StateRobustness, TargetModeFromAnyText)
{
    const std::pair<const char*, int> cases[] = {
        { "targetMode=\"99999999999999999999999\"", 3 }, { "targetMode=\"-1e300\"", 0 },
        { "targetMode=\"nan\"", 0 }, { "targetMode=\"2.9\"", 2 }, { "", 0 },
    };
    for (const auto& [attribute, expected] : cases)
    {
        SCOPED_TRACE (attribute);
        QuorvixProcessor processor;
        // Set before restoring, so each expectation is what the restored text alone yields.
        processor.setTargetMode (Quorvix::TargetMode::bass);
        const auto block = wrap (document ("", attribute));
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (static_cast<int> (processor.getTargetMode()), expected);
    }
}
