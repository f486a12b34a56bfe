#include "Lv2PresetBundle.h"
#include "PresetState.h"
#include "Vst3PresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Writes every factory preset in the formats hosts read, from the table, through the
// plug-in's own state code:
//   FOLDER/LV2/QV Daredo Presets.lv2/   manifest.ttl and presets.ttl
//   FOLDER/VST3/NAME.vstpreset          one file per preset
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: daredo-presets FOLDER\n";
        return 2;
    }

    // The processor's parameter tree needs the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto fail = [] (const juce::String& message) {
        std::cerr << "daredo-presets: " << message << std::endl;
        return 1;
    };

    std::vector<Lv2PresetBundle::Entry> entries;
    for (const auto& preset : FactoryPresetTable::presets())
    {
        juce::String error;
        auto state = PresetState::create (preset, error);
        if (error.isNotEmpty())
            return fail (error);
        entries.push_back ({ preset, std::move (state) });
    }

    if (auto error = Lv2PresetBundle::write (folder.getChildFile ("LV2/QV Daredo Presets.lv2"), JucePlugin_LV2URI, entries); error.isNotEmpty())
        return fail (error);

    // Replaced as a whole, so that a renamed preset leaves no file of its old name behind.
    const auto vst3 = folder.getChildFile ("VST3");
    vst3.deleteRecursively();
    vst3.createDirectory();
    for (const auto& entry : entries)
    {
        const auto file = vst3.getChildFile (juce::String (entry.preset.name) + ".vstpreset");
        const auto data = Vst3PresetFile::create (entry.state, Vst3PresetFile::componentClassId());
        if (! file.replaceWithData (data.getData(), data.getSize()))
            return fail ("cannot write " + file.getFullPathName());
    }
    return 0;
}
