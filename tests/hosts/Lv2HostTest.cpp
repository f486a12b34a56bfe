#include "Lv2Plugin.h"
#include "PresetExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

// The bundle built by this tree, loaded through lilv as Linux LV2 hosts load it.
std::unique_ptr<HostedPlugin> loadHostedPlugin()
{
    auto plugin = std::make_unique<Lv2Plugin> (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    if (! plugin->loaded())
        return nullptr;
    // Installed beside the plug-in's bundle, as hosts find it.
    plugin->loadBundle (DAREDO_LV2_PRESETS);
    return plugin;
}

TEST (Lv2Bundle, DescribesThePlugInAsHostsListIt)
{
    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    EXPECT_EQ (plugin.name(), "QV Daredo");
    EXPECT_TRUE (plugin.hasLatencyPort());

    const auto parameters = plugin.writableParameters();
    EXPECT_EQ (parameters.size(), 21u);
    for (const char* id : { "bypass", "w1", "x3", "stereoize", "phase", "mono" })
        EXPECT_NE (std::find (parameters.begin(), parameters.end(), std::string (DAREDO_LV2_URI) + ":" + id), parameters.end()) << id;
}

namespace
{
    // The state text of one generated preset, read from the presets file the build wrote.
    std::string generatedStateText (const std::string& label)
    {
        std::ifstream file (std::string (DAREDO_LV2_PRESETS) + "/presets.ttl");
        const std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        const auto preset = text.find ("rdfs:label \"" + label + "\"");
        const auto start = text.find (":StateString> \"", preset);
        if (preset == std::string::npos || start == std::string::npos)
            return {};
        const auto from = start + std::strlen (":StateString> \"");
        return text.substr (from, text.find ('"', from) - from);
    }
}

TEST (Lv2Presets, DamagedOrHostilePresetsChangeNothing)
{
    const auto goodState = generatedStateText ("Mono Bass");
    ASSERT_GT (goodState.size(), 100u);

    const std::pair<const char*, std::string> states[] = {
        { "truncated", "\"" + goodState.substr (0, goodState.size() / 2) + "\"" },
        { "not base 64", "\"not a state at all\"" },
        { "empty", "\"\"" },
        { "a number", "\"7\"^^<http://www.w3.org/2001/XMLSchema#int>" },
        { "a resource", "<http://example.org/elsewhere>" },
    };

    const auto bundle = std::filesystem::temp_directory_path() / "daredo-hostile-presets.lv2";
    std::filesystem::create_directories (bundle);
    {
        std::ofstream manifest (bundle / "manifest.ttl");
        manifest << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
        int number = 0;
        for (const auto& [label, state] : states)
            manifest << "<http://example.org/hostile/" << ++number << ">\n"
                     << "  a pset:Preset ; lv2:appliesTo <" DAREDO_LV2_URI "> ; rdfs:label \"" << label << "\" ;\n"
                     << "  state:state [ <" DAREDO_LV2_URI ":StateString> " << state << " ] .\n";
    }

    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    plugin.loadBundle (DAREDO_LV2_PRESETS);
    plugin.loadBundle (bundle.string());
    ASSERT_TRUE (plugin.loadFactoryPreset ("Vocal Focus"));
    const auto before = plugin.parameterValues();
    ASSERT_EQ (before.at ("w2"), 55.0f);

    for (const auto& [label, state] : states)
    {
        SCOPED_TRACE (label);
        ASSERT_TRUE (plugin.loadFactoryPreset (label)) << "the host found the preset and handed its state to the plug-in";
        EXPECT_EQ (plugin.parameterValues(), before);
    }
    std::filesystem::remove_all (bundle);
}

namespace
{
    // What one block of silence has the plug-in announce, by parameter ID.
    std::vector<std::pair<std::string, float>> announcedByNextBlock (Lv2Plugin& plugin)
    {
        std::vector<float> left (HostedPlugin::blockSize), right (HostedPlugin::blockSize);
        plugin.process (left, right);
        return plugin.lastAnnounced();
    }

    // Every parameter announced once, at its expected value.
    void expectEveryValueOnce (const std::vector<std::pair<std::string, float>>& announced, const std::map<std::string, float>& expected)
    {
        EXPECT_EQ (announced.size(), expected.size());
        const std::map<std::string, float> byId (announced.begin(), announced.end());
        EXPECT_EQ (byId.size(), announced.size()) << "a parameter announced twice";
        for (const auto& [id, value] : expected)
        {
            const auto found = byId.find (id);
            if (found == byId.end())
                ADD_FAILURE() << id << " not announced";
            else
                EXPECT_NEAR (found->second, value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
        }
    }
}

// A host's controls hold only what the plug-in announces: every value, whether the host ever set
// it or not, in the first block and in the first block after each restore, and nothing in between.
TEST (Lv2Announcements, EveryValueAfterInstantiationAndAfterEveryRestore)
{
    const auto defaults = expectedPresetValues ({ "defaults", "", {} });

    Lv2Plugin saving (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (saving.loaded());
    saving.setParameter ("w1", 0.0f);
    saving.setParameter ("x1", 200.0f);
    announcedByNextBlock (saving);
    const auto project = saving.saveState();
    ASSERT_FALSE (project.empty());

    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    {
        SCOPED_TRACE ("first block");
        expectEveryValueOnce (announcedByNextBlock (plugin), defaults);
    }
    EXPECT_TRUE (announcedByNextBlock (plugin).empty());

    auto restored = defaults;
    restored["w1"] = 0.0f;
    restored["x1"] = 200.0f;
    ASSERT_TRUE (plugin.restoreState (project));
    {
        SCOPED_TRACE ("after restoring a project");
        expectEveryValueOnce (announcedByNextBlock (plugin), restored);
    }
    EXPECT_TRUE (announcedByNextBlock (plugin).empty());

    // The framework's own program, an unnamed preset, leaves the values as they are.
    ASSERT_TRUE (plugin.loadFactoryPreset (""));
    {
        SCOPED_TRACE ("after choosing the program preset");
        expectEveryValueOnce (announcedByNextBlock (plugin), restored);
    }
}
