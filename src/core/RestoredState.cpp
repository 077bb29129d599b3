#include "core/RestoredState.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace Quorvix
{
bool isSafeStateText (const void* data, int sizeInBytes)
{
    // The same header test as juce::AudioProcessor::getXmlFromBinary.
    constexpr juce::uint32 xmlMagic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlMagic)
        return true;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = (int) juce::ByteOrder::littleEndianInt (text - 4);
    if (length <= 0)
        return true;

    const auto size = juce::jmin (sizeInBytes - 8, length);
    if (! juce::CharPointer_UTF8::isValidString (text, size))
        return false;

    // The parser stops at the first zero byte. A declaration may open the text;
    // no processing instruction may follow it.
    auto rest = std::string_view (text, (size_t) (std::find (text, text + size, '\0') - text));
    const auto first = rest.find_first_not_of (" \t\r\n");
    if (first != std::string_view::npos && rest.compare (first, 2, "<?") == 0)
    {
        const auto end = rest.find ("?>", first + 2);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr (end + 2);
    }
    return rest.find ("<?") == std::string_view::npos;
}

juce::ValueTree cleanRestoredState (const juce::ValueTree& incoming, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    // Every parameter gets an entry, sorted by id as the framework's own tree is,
    // so that a save after any restore lists them in the same order. Those the
    // tree does not name keep their current values.
    std::map<juce::String, float> values;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());

    // As the framework does, a later entry for the same parameter wins.
    for (const auto& child : incoming)
    {
        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto stored = child.getProperty (valueProperty).toString();
        const auto value = stored.isEmpty() ? std::nan ("") : stored.getDoubleValue();
        values[id] = std::isfinite (value) ? juce::jlimit (range.start, range.end, (float) value)
                                           : range.convertFrom0to1 (parameter->getDefaultValue());
    }

    juce::ValueTree clean (parameters.state.getType());
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, value, nullptr);
        clean.appendChild (child, nullptr);
    }
    return clean;
}

int restoredTargetMode (const juce::ValueTree& incoming)
{
    // Read as a double and clamped before any conversion to int: a long digit
    // string must not overflow.
    const auto value = incoming.getProperty ("targetMode").toString().getDoubleValue();
    return value >= 3.0 ? 3 : value > 0.0 ? (int) value : 0;
}
} // namespace Quorvix
