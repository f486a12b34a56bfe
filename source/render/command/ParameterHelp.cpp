/*
 * Builds the parameter list by asking ParameterAssigner for the IDs and looking each one up again,
 * then prints its values and default in plain units.
 */
#include "ParameterHelp.h"

#include "ParameterAssigner.h"

namespace
{
    juce::String valuesAndDefault (const juce::RangedAudioParameter& parameter)
    {
        // The default is stored normalised: for three choices 0.5 converts to 1, the second name.
        // Rounding absorbs a float that lands just beside the index.
        const auto defaultPlain = parameter.convertFrom0to1 (parameter.getDefaultValue());
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return choice->choices.joinIntoString (" | ") + ", default " + choice->choices[juce::roundToInt (defaultPlain)];
        return ParameterAssigner::rangeText (parameter) + ", default " + ParameterAssigner::valueText (parameter, defaultPlain);
    }
}

juce::String ParameterHelp::describe (juce::AudioProcessor& processor)
{
    ParameterAssigner assigner (processor);
    const auto ids = assigner.ids();

    int idWidth = 0;
    for (const auto& id : ids)
        idWidth = std::max (idWidth, id.length());

    juce::String text;
    for (const auto& id : ids)
    {
        // Not tested for null: ids() lists ranged parameters only, and find() returns them as long
        // as IDs are unique.
        const auto& parameter = *assigner.find (id);
        text << "  " << id.paddedRight (' ', idWidth + 2) << parameter.getName (64) << ": " << valuesAndDefault (parameter) << "\n";
    }
    return text;
}
