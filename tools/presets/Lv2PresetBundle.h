#pragma once

#include "FactoryPresetTable.h"

#include <juce_core/juce_core.h>

#include <vector>

// The factory presets as an LV2 bundle of their own, installed beside the plug-in's bundle:
// manifest.ttl names every preset and the plug-in it applies to, presets.ttl holds their labels,
// descriptions and every control port's value, which every LV2 host applies. Hosts merge all
// bundles on their path, so the presets appear under the plug-in beside its own description.
class Lv2PresetBundle
{
public:
    struct Entry
    {
        const FactoryPresetTable::Preset& preset;
        juce::MemoryBlock state; // the plug-in's own state blob
    };

    static juce::String presetUri (const juce::String& pluginUri, const FactoryPresetTable::Preset& preset);

    // Writes both files into `bundle`, creating it; empty on success, else the reason.
    static juce::String write (const juce::File& bundle, const juce::String& pluginUri, const std::vector<Entry>& entries);

private:
    static juce::String manifest (const juce::String& pluginUri, const std::vector<Entry>& entries);
    static juce::String presets (const juce::String& pluginUri, const std::vector<Entry>& entries);
};
