/*
 * Builds the two Turtle texts of a preset bundle and writes them to disk. Both texts walk the same
 * entries and take each subject from the same URI function, which ties a preset's short record in
 * the manifest to its full record in presets.ttl. The full record ends in a list of port values,
 * made by laying the preset's settings over the defaults in the parameter table.
 */
#include "Lv2PresetBundle.h"

#include "plugin/ParameterTable.h"

namespace
{
    const char* prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

    // Backslashes are doubled before quotes are escaped. The other way round, the backslash put in
    // front of a quote would itself be doubled, and the quote would end the string.
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    juce::String uriRef (const juce::String& uri) { return "<" + uri + ">"; }

    // Every control port's value, the preset's own settings over the defaults, so that a
    // preset sets the whole plug-in as a saved state would.
    juce::String portValues (const FactoryPresetTable::Preset& preset)
    {
        juce::String text;
        for (const auto& row : ParameterTable::rows())
        {
            float value = row.defaultValue;
            // A setting whose id matches no row is passed over without an error. If an id came
            // twice, the later value would win.
            for (const auto& setting : preset.settings)
                if (juce::String (setting.id) == row.id)
                    value = setting.value;
            // Each port after the first closes the one before it, so the last is left open for the
            // return statement to close, with the full stop that ends the preset.
            text << (text.isEmpty() ? "    lv2:port [\n" : "    ] , [\n")
                 << "        lv2:symbol " << quoted (row.id) << " ;\n"
                 << "        pset:value \"" << juce::String (value) << "\"^^xsd:float\n";
        }
        return text + "    ] .\n\n";
    }
}

juce::String Lv2PresetBundle::presetUri (const juce::String& pluginUri, const FactoryPresetTable::Preset& preset)
{
    return pluginUri + "/presets/" + FactoryPresetTable::slug (preset);
}

juce::String Lv2PresetBundle::manifest (const juce::String& pluginUri, const std::vector<Entry>& entries)
{
    juce::String text (prefixes);
    for (const auto& entry : entries)
        text << uriRef (presetUri (pluginUri, entry.preset)) << "\n"
             << "    a pset:Preset ;\n"
             << "    lv2:appliesTo " << uriRef (pluginUri) << " ;\n"
             << "    rdfs:seeAlso <presets.ttl> .\n\n";
    return text;
}

juce::String Lv2PresetBundle::presets (const juce::String& pluginUri, const std::vector<Entry>& entries)
{
    juce::String text (prefixes);
    for (const auto& entry : entries)
        text << uriRef (presetUri (pluginUri, entry.preset)) << "\n"
             << "    a pset:Preset ;\n"
             << "    lv2:appliesTo " << uriRef (pluginUri) << " ;\n"
             << "    rdfs:label " << quoted (entry.preset.name) << " ;\n"
             << "    rdfs:comment " << quoted (entry.preset.purpose) << " ;\n"
             << portValues (entry.preset);
    return text;
}

juce::String Lv2PresetBundle::write (const juce::File& bundle, const juce::String& pluginUri, const std::vector<Entry>& entries)
{
    if (auto result = bundle.createDirectory(); result.failed())
        return "cannot create " + bundle.getFullPathName() + ": " + result.getErrorMessage();

    const std::pair<const char*, juce::String> files[] = {
        { "manifest.ttl", manifest (pluginUri, entries) },
        { "presets.ttl", presets (pluginUri, entries) },
    };
    // Written as UTF-8 without a byte order mark, with bare line feeds. The first failure returns
    // at once and leaves a file already written in place.
    for (const auto& [name, text] : files)
        if (! bundle.getChildFile (name).replaceWithText (text, false, false, "\n"))
            return "cannot write " + bundle.getChildFile (name).getFullPathName();
    return {};
}
