/*
 * Turns a preset into a state blob by setting up a fresh processor, reading each value back and
 * saving only when all were kept. Callers pass in an empty error and test it afterwards, since it
 * is set on failure and never cleared.
 */
#include "PresetState.h"

#include "plugin/StereoProcessor.h"

#include <algorithm>
#include <cmath>

juce::MemoryBlock PresetState::create (const FactoryPresetTable::Preset& preset, juce::String& error)
{
    StereoProcessor processor;
    for (const auto& setting : preset.settings)
    {
        auto* parameter = processor.apvts.getParameter (setting.id);
        if (parameter == nullptr)
        {
            error = juce::String (preset.name) + ": no parameter \"" + setting.id + "\"";
            return {};
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
        // Reads back what the parameter really holds. The margin allowed below grows with the
        // setting: 0.015 for 150, but 0.0001 for anything from -1 to 1.
        const auto kept = parameter->convertFrom0to1 (parameter->getValue());
        // The tolerance only forgives float rounding on the way through the normalised value.
        if (std::abs (kept - setting.value) > 1.0e-4f * std::max (1.0f, std::abs (setting.value)))
        {
            error = juce::String (preset.name) + ": " + setting.id + " = " + juce::String (setting.value)
                    + " would be stored as " + juce::String (kept);
            return {};
        }
    }

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}
