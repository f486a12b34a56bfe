/*
 * Splits "id=value" text, finds the parameter by its ID and sets it from a choice name or a
 * number. Both ways compute a plain value and pass it through one helper that normalises it and
 * notifies the host. Unknown IDs, missing values and unreadable text leave the parameter
 * untouched, while a number outside the range is clamped and set, with a warning. The processor is
 * held by reference and must outlive the assigner.
 */
#include "ParameterAssigner.h"

#include "plugin/StateReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    juce::String idOf (const juce::AudioProcessorParameter* parameter)
    {
        if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            return withId->paramID;
        return {};
    }

    void setPlain (juce::RangedAudioParameter& parameter, float plainValue)
    {
        // The processor's parameters take values from 0 to 1, so a plain 150 on a linear range of
        // 0 to 200 is sent as 0.75.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    // Drops a trailing unit that matches the parameter's own ("150%", "-3 dB", "45deg").
    juce::String withoutUnit (const juce::String& text, const juce::String& unit)
    {
        if (unit.isNotEmpty() && text.endsWithIgnoreCase (unit))
            return text.dropLastCharacters (unit.length()).trimEnd();
        return text;
    }

    // A number in decimal notation. One too large for any range ("1e999") reads as the largest
    // number of its sign, so that it is clamped like any other value beyond the range.
    bool readDecimal (const juce::String& text, double& number)
    {
        const auto digits = text.toStdString();
        if (StateReader::parseFiniteDecimal (digits, number))
            return true;
        // Keeps out the words and hexadecimal forms that strtod would also read, such as "inf",
        // "nan" and "0x10".
        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return false;

        // strtod sets errno only on failure, so a value left from earlier would look like a range
        // error.
        errno = 0;
        char* end = nullptr;
        const auto value = std::strtod (digits.c_str(), &end);
        if (end == digits.c_str() || *end != 0 || errno != ERANGE)
            return false;
        // ERANGE covers both ends: "-1e999" becomes the largest negative double, "1e-999" becomes
        // 0.
        number = std::abs (value) >= 1.0 ? std::copysign (std::numeric_limits<double>::max(), value) : 0.0;
        return true;
    }

    juce::String plainText (float value)
    {
        // The decimal point stops the first trim: "150.000" becomes "150." and then "150", while
        // "0.000" ends as "0" and not as nothing.
        return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }
}

ParameterAssigner::ParameterAssigner (juce::AudioProcessor& processorToChange) : processor (processorToChange) {}

juce::String ParameterAssigner::valueText (const juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto unit = parameter.getLabel();
    return plainText (plainValue) + (unit.isEmpty() ? juce::String() : " " + unit);
}

juce::String ParameterAssigner::rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return plainText (range.start) + " to " + valueText (parameter, range.end);
}

juce::RangedAudioParameter* ParameterAssigner::find (const juce::String& id) const
{
    for (auto* parameter : processor.getParameters())
        if (idOf (parameter) == id)
            return dynamic_cast<juce::RangedAudioParameter*> (parameter);
    return nullptr;
}

juce::StringArray ParameterAssigner::ids() const
{
    // Lists just the parameters that find() can return, so the IDs offered in an error message can
    // be assigned.
    juce::StringArray result;
    for (auto* parameter : processor.getParameters())
        if (dynamic_cast<juce::RangedAudioParameter*> (parameter) != nullptr)
            result.add (idOf (parameter));
    return result;
}

ParameterAssigner::Outcome ParameterAssigner::assign (const juce::String& assignment)
{
    // Only the first "=" splits. Without one, the whole text is the ID and the value is empty,
    // which is reported below as a missing value if the ID is known.
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    auto* parameter = find (id);
    if (parameter == nullptr)
        return { false, "unknown parameter \"" + id + "\" (known: " + ids().joinIntoString (", ") + ")" };
    if (text.isEmpty())
        return { false, "no value given for \"" + id + "\"" };

    // A choice is a ranged parameter too, so it has to be recognised first, or its names would be
    // read as numbers.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return assignChoice (*choice, id, text);
    return assignNumber (*parameter, id, text);
}

ParameterAssigner::Outcome ParameterAssigner::assignChoice (juce::AudioParameterChoice& parameter, const juce::String& id, const juce::String& text)
{
    for (int i = 0; i < parameter.choices.size(); ++i)
    {
        if (parameter.choices[i].equalsIgnoreCase (text))
        {
            // The plain value of a choice is its index: the second of three names is 1, normalised
            // to 0.5.
            setPlain (parameter, static_cast<float> (i));
            return {};
        }
    }
    return { false, "\"" + text + "\" is not a choice of \"" + id + "\" (choices: " + parameter.choices.joinIntoString (", ") + ")" };
}

ParameterAssigner::Outcome ParameterAssigner::assignNumber (juce::RangedAudioParameter& parameter, const juce::String& id, const juce::String& text)
{
    const auto unit = parameter.getLabel();
    double number = 0.0;
    if (! readDecimal (withoutUnit (text, unit), number))
        return { false, "\"" + text + "\" is not a number, as \"" + id + "\" needs" };

    const auto& range = parameter.getNormalisableRange();
    const auto requested = static_cast<float> (number);
    const auto clamped = juce::jlimit (range.start, range.end, requested);
    setPlain (parameter, clamped);

    // Clamping returns a value inside the range unchanged, so exact comparison is enough here. For
    // 250 on a range of 0 to 200 the parameter is already set to 200 and the outcome is still ok,
    // with a message.
    if (clamped == requested)
        return {};

    return { true, id + "=" + text + " is out of range (" + rangeText (parameter) + "); using " + valueText (parameter, clamped) };
}
