/*
 * Tests the round trip of the processor's state through getStateInformation and
 * setStateInformation. The saved block is a four-byte magic, a four-byte length, the XML text and
 * a trailing zero, and it is checked byte by byte. Helpers set parameters in real units, build
 * blocks by hand with any magic or length field, and take snapshots of the five parameters and the
 * target mode to compare. A broken block must leave a configured instance unchanged. Foreign
 * roots, out-of-range values and overlong lengths are read, with the values clamped.
 */
#include "core/QuorvixProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The value in real units is converted to 0..1 first, so the stored value snaps to the parameter's
// 0.1 step.
void setRaw (QuorvixProcessor& p, const juce::ParameterID& id, float value)
{
    auto* param = p.parameters.getParameter (id.getParamID());
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float raw (QuorvixProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

juce::MemoryBlock save (QuorvixProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The length field is taken separately from the text so that tests can write false lengths. The
// block is 8 header bytes, then n text bytes, then a zero: n + 9 bytes.
juce::MemoryBlock wrap (const juce::String& xmlText, std::int32_t lengthField, std::uint32_t magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A correct length counts UTF-8 bytes, not characters.
juce::MemoryBlock wrap (const juce::String& xmlText)
{
    return wrap (xmlText, (std::int32_t) xmlText.getNumBytesAsUTF8());
}

struct Snapshot
{
    float mud, tightness, focus, mix, gain;
    int mode;
    // The comparison is exact, which works because both sides hold the same snapped values.
    bool operator== (const Snapshot&) const = default;
};

Snapshot snapshot (QuorvixProcessor& p)
{
    return { raw (p, "mud"), raw (p, "tightness"), raw (p, "focus"), raw (p, "mix"), raw (p, "outputGain"),
             (int) p.getTargetMode() };
}

// Each value is off its default and on the 0.1 grid, so a lost or changed value shows in the
// snapshot.
void configure (QuorvixProcessor& p)
{
    setRaw (p, kParamMud, 41.9f);
    setRaw (p, kParamTightness, 12.3f);
    setRaw (p, kParamFocus, 77.7f);
    setRaw (p, kParamMix, 64.0f);
    setRaw (p, kParamOutputGain, -7.5f);
    p.setTargetMode (Quorvix::TargetMode::kick);
}
} // namespace

TEST (State, SavesTheWrappedXmlAndRestoresEverythingIntoAFreshInstance)
{
    QuorvixProcessor source;
    configure (source);
    source.peakCutFrequency = 50.0f;
    source.peakCutGainDb = -6.0f;
    const auto block = save (source);
    // Saving adds the targetMode attribute to the saved copy only; the live tree stays without it.
    EXPECT_FALSE (source.parameters.state.hasProperty ("targetMode")); // set on the saved copy only

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field is the total size minus 9: 4 bytes of magic, 4 of length and 1 trailing
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml "));
    // The XML is written on a single line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QuorvixVeldspar");
    EXPECT_EQ (xml->getIntAttribute ("targetMode"), 2);
    // One child element for each of the five parameters.
    EXPECT_EQ (xml->getNumChildElements(), 5);

    QuorvixProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (snapshot (restored), snapshot (source));
    EXPECT_EQ (restored.peakCutFrequency.load(), 0.0f); // the sub-peak cut is not part of the state
    EXPECT_EQ (restored.peakCutGainDb.load(), 0.0f);

    // Restoring into the running instance leaves its cut as it is.
    source.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (source.peakCutFrequency.load(), 50.0f);
    EXPECT_EQ (source.peakCutGainDb.load(), -6.0f);
}

TEST (State, RefusesBrokenBlocksAsAWhole)
{
    QuorvixProcessor reference;
    configure (reference);
    const auto good = save (reference);
    // The saved text without the 8-byte header and the trailing zero, for rewrapping with false
    // lengths.
    const auto goodText = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    juce::MemoryBlock badMagic (good);
    // Flips every bit of the first magic byte.
    static_cast<juce::uint8*> (badMagic.getData())[0] ^= 0xff;

    struct Case { const char* what; juce::MemoryBlock block; };
    // Each case is too short, has the wrong magic, a length of zero or less, or text that cannot
    // be parsed. Each one must leave the parameters and the target mode exactly as they were.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "other magic", badMagic },
        { "zero length", wrap (goodText, 0) },
        { "negative length", wrap (goodText, -5) },
        { "not xml", wrap ("this is not xml at all") },
        { "broken xml", wrap ("<?xml version=\"1.0\"?> <QuorvixVeldspar targetMode=\"1\"><PARAM id=\"mud\"") },
    };

    for (const auto& c : cases)
    {
        QuorvixProcessor p;
        configure (p);
        const auto before = snapshot (p);
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (snapshot (p), before) << c.what;
    }
}

TEST (State, TakesForeignRootsClampsTheTargetModeAndReadsOverlongLengthsToTheEnd)
{
    struct Case { const char* xml; int expectedMode; float expectedMud; };
    // A root with another tag name is still read. A missing targetMode gives 0, 7 is clamped to 3
    // and -2 to 0, and a mud value of 250 is clamped to the 100 % maximum.
    const Case cases[] = {
        { "<Other><PARAM id=\"mud\" value=\"33.3\"/></Other>", 0, 33.3f },
        { "<Other targetMode=\"1\"><PARAM id=\"mud\" value=\"10\"/></Other>", 1, 10.0f },
        { "<QuorvixVeldspar targetMode=\"7\"><PARAM id=\"mud\" value=\"5\"/></QuorvixVeldspar>", 3, 5.0f },
        { "<QuorvixVeldspar targetMode=\"-2\"><PARAM id=\"mud\" value=\"5\"/></QuorvixVeldspar>", 0, 5.0f },
        { "<QuorvixVeldspar targetMode=\"2\"><PARAM id=\"mud\" value=\"250\"/></QuorvixVeldspar>", 2, 100.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        QuorvixProcessor p;
        p.setTargetMode (Quorvix::TargetMode::drumBus);
        const auto block = wrap (c.xml);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ ((int) p.getTargetMode(), c.expectedMode);
        EXPECT_FLOAT_EQ (raw (p, "mud"), c.expectedMud);
    }

    // A length field larger than the rest of the block reads the text to its end.
    QuorvixProcessor p;
    const juce::String xml ("<QuorvixVeldspar targetMode=\"1\"><PARAM id=\"focus\" value=\"20\"/></QuorvixVeldspar>");
    // The length field says 100000 bytes and the trailing zero is dropped, so the text must be
    // read only as far as the block's actual end.
    auto block = wrap (xml, 100000);
    block.setSize (block.getSize() - 1); // without the trailing zero
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ ((int) p.getTargetMode(), 1);
    EXPECT_FLOAT_EQ (raw (p, "focus"), 20.0f);
}
