/*
 * Formats the preset table for display and loads one of its presets into a processor. A name is
 * looked up in the table, the preset found is turned into a state block, and the processor
 * receives that block only when no error came back, so a failed load leaves its settings alone.
 */
#include "FactoryPresets.h"

#include "FactoryPresetTable.h"
#include "PresetState.h"

#include <algorithm>

juce::String FactoryPresets::listing()
{
    // The longest name sets the column: if it has 22 characters, each purpose starts after 24.
    int widest = 0;
    for (const auto& preset : FactoryPresetTable::presets())
        widest = std::max (widest, juce::String (preset.name).length());

    juce::String text;
    for (const auto& preset : FactoryPresetTable::presets())
        text << juce::String (preset.name).paddedRight (' ', widest + 2) << preset.purpose << "\n";
    return text;
}

juce::String FactoryPresets::load (const juce::String& name, juce::AudioProcessor& processor)
{
    const auto* preset = FactoryPresetTable::find (name.toStdString());
    if (preset == nullptr)
    {
        juce::StringArray names;
        for (const auto& each : FactoryPresetTable::presets())
            names.add (each.name);
        return "no preset named " + name.quoted() + "; there are: " + names.joinIntoString (", ") + " (see --list-presets)";
    }

    juce::String error;
    const auto state = PresetState::create (*preset, error);
    if (error.isNotEmpty())
        return error;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return {};
}
