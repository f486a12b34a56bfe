/*
 * Gives the shared host tests their LV2 way of loading the plug-in and adds the checks that only
 * LV2 needs: port descriptions, the preset list, saved state and realtime behaviour. Lv2Plugin
 * acts as the host, while tests that query lilv directly open a separate Lv2Instance for its world
 * and plug-in handles. State tests compare the plug-in's own saved text after a block has run,
 * because controls reach the plug-in through processing. Text built or cut out by the helpers
 * stands in for projects that a host would store.
 */
#include "FileAudit.h"
#include "LilvNode.h"
#include "Lv2Plugin.h"
#include "PresetExpectations.h"
#include "RealtimeAudit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The bundle built by this tree, loaded through lilv as Linux LV2 hosts load it.
std::unique_ptr<HostedPlugin> loadHostedPlugin()
{
    // A null result makes the shared tests fail at their first assertion instead of running
    // without a plug-in.
    auto plugin = std::make_unique<Lv2Plugin> (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    if (! plugin->loaded())
        return nullptr;
    // Installed beside the plug-in's bundle, as hosts find it.
    plugin->loadBundle (DAREDO_LV2_PRESETS);
    return plugin;
}

namespace
{
    // What lilv reads of one control input port.
    struct PortDescription
    {
        // Zeros and empty strings are what a port that was not found leaves behind, so a wrong
        // symbol shows up as a wrong name.
        std::string name;
        float minimum = 0, maximum = 0, defaultValue = 0;
        // Properties are full URIs, while scale labels are the texts a user reads.
        std::vector<std::string> properties, scaleLabels;
        // A full URI as well, empty when the port declares no unit.
        std::string unit;
    };

    // Collects one port's metadata by its symbol, copying each text out before the lilv object
    // that holds it is freed. The plug-in handle and the world must come from the same instance,
    // as the nodes made here belong to that world.
    PortDescription describe (const Lv2Plugin& plugin, const LilvPlugin* lilvPlugin, LilvWorld* world, const std::string& symbol)
    {
        PortDescription result;
        const LilvNodePtr symbolNode (lilv_new_string (world, symbol.c_str()));
        const auto* port = lilv_plugin_get_port_by_symbol (lilvPlugin, symbolNode.get());
        if (port == nullptr)
            return result;
        const LilvNodePtr name (lilv_port_get_name (lilvPlugin, port));
        result.name = lilv_node_as_string (name.get());
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // Hands back three new nodes that belong to the caller, which is why they are freed once
        // their numbers have been read.
        lilv_port_get_range (lilvPlugin, port, &def, &min, &max);
        result.defaultValue = lilv_node_as_float (def);
        result.minimum = lilv_node_as_float (min);
        result.maximum = lilv_node_as_float (max);
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);
        if (auto* properties = lilv_port_get_properties (lilvPlugin, port))
        {
            // The collection owns its nodes, so each string is copied before the collection is
            // freed.
            LILV_FOREACH (nodes, i, properties)
            result.properties.emplace_back (lilv_node_as_uri (lilv_nodes_get (properties, i)));
            lilv_nodes_free (properties);
        }
        if (auto* points = lilv_port_get_scale_points (lilvPlugin, port))
        {
            LILV_FOREACH (scale_points, i, points)
            result.scaleLabels.emplace_back (lilv_node_as_string (lilv_scale_point_get_label (lilv_scale_points_get (points, i))));
            lilv_scale_points_free (points);
        }
        const LilvNodePtr unitPredicate (lilv_new_uri (world, "http://lv2plug.in/ns/extensions/units#unit"));
        // No unit gives a null collection and leaves the text empty; where a port has several, the
        // first counts.
        if (auto* units = lilv_port_get_value (lilvPlugin, port, unitPredicate.get()))
        {
            result.unit = lilv_node_as_uri (lilv_nodes_get_first (units));
            lilv_nodes_free (units);
        }
        (void) plugin;
        return result;
    }

    // Matches whole strings, so properties must be given as full URIs.
    bool has (const std::vector<std::string>& list, const std::string& item)
    {
        return std::find (list.begin(), list.end(), item) != list.end();
    }
}

// Every LV2 host shows, automates and stores control ports: each parameter is one, named,
// ranged and defaulted as the plug-in itself holds it, with the properties hosts draw it by.
TEST (Lv2Bundle, DescribesEveryParameterAsAControlPort)
{
    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    EXPECT_EQ (plugin.name(), "QV Daredo");
    EXPECT_TRUE (plugin.hasLatencyPort());

    // The two ports that belong to the host come first, then the parameters in table order.
    // Comparing vectors checks the order of the ports as well as their presence.
    std::vector<std::string> expectedInputs { "enabled", "freeWheeling" };
    for (const auto& parameter : expectedParameters)
        expectedInputs.emplace_back (parameter.id);
    EXPECT_EQ (plugin.controlInputs(), expectedInputs);

    const std::string lv2 = "http://lv2plug.in/ns/lv2core#", units = "http://lv2plug.in/ns/extensions/units#";
    // A preset entry that sets nothing leaves the default of each parameter.
    const auto defaults = expectedPresetValues ({ "defaults", "", {} });
    // Opened for its lilv handles only; no audio runs through it.
    Lv2Instance lookup (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI, HostedPlugin::sampleRate, HostedPlugin::blockSize);
    for (const auto& parameter : expectedParameters)
    {
        SCOPED_TRACE (parameter.id);
        const auto port = describe (plugin, lookup.lilvPlugin(), lookup.world(), parameter.id);
        EXPECT_EQ (port.name, parameter.name);
        EXPECT_EQ (port.defaultValue, defaults.at (parameter.id));

        const std::string unit = parameter.unit;
        // Maps the unit shown to the user to the last part of its URI: "%" becomes units#pc. A
        // unit missing from this map is not checked.
        const std::map<std::string, std::string> unitUris { { "Hz", "hz" }, { "%", "pc" }, { "dB", "db" }, { "deg", "degree" } };
        if (const auto found = unitUris.find (unit); found != unitUris.end())
        {
            EXPECT_EQ (port.unit, units + found->second);
        }

        // The default's text tells the kind of parameter: "Off" means a switch, "Linear" the
        // two-way phase choice, anything else a number.
        const std::string defaultText = parameter.defaultText;
        if (defaultText == "Off")
        {
            EXPECT_TRUE (has (port.properties, lv2 + "toggled"));
            EXPECT_EQ (port.minimum, 0.0f);
            EXPECT_EQ (port.maximum, 1.0f);
        }
        else if (defaultText == "Linear")
        {
            EXPECT_TRUE (has (port.properties, lv2 + "enumeration"));
            EXPECT_TRUE (has (port.properties, lv2 + "integer"));
            EXPECT_EQ (port.scaleLabels.size(), 2u);
            EXPECT_TRUE (has (port.scaleLabels, "Linear") && has (port.scaleLabels, "Minimum"));
        }
        else
        {
            EXPECT_LE (port.minimum, port.defaultValue);
            EXPECT_LE (port.defaultValue, port.maximum);
            // Compares two truth values, so it fails both when a dB port claims to be an integer
            // and when another numeric port does not.
            EXPECT_EQ (has (port.properties, lv2 + "integer"), unit != "dB") << "whole numbers but for the output level";
        }
    }

    // The ranges users meet in the window, spot-checked.
    EXPECT_EQ (describe (plugin, lookup.lilvPlugin(), lookup.world(), "x1").minimum, 40.0f);
    EXPECT_EQ (describe (plugin, lookup.lilvPlugin(), lookup.world(), "x1").maximum, 400.0f);
    EXPECT_EQ (describe (plugin, lookup.lilvPlugin(), lookup.world(), "out").minimum, -12.0f);
    EXPECT_EQ (describe (plugin, lookup.lilvPlugin(), lookup.world(), "w4").maximum, 200.0f);
}

// The presets bundle lists the factory presets and nothing nameless.
TEST (Lv2Bundle, ListsTheFactoryPresetsAndNoOthers)
{
    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    plugin.loadBundle (DAREDO_LV2_PRESETS);

    // Each lilv world knows only the bundles loaded into it, so the presets have to be loaded into
    // the world that is searched below.
    Lv2Instance lookup (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI, HostedPlugin::sampleRate, HostedPlugin::blockSize);
    auto* world = lookup.world();
    // lilv wants a bundle's URI to end in a slash, as it names a directory.
    const LilvNodePtr bundle (lilv_new_file_uri (world, nullptr, DAREDO_LV2_PRESETS "/"));
    lilv_world_load_bundle (world, bundle.get());
    const LilvNodePtr presetClass (lilv_new_uri (world, "http://lv2plug.in/ns/ext/presets#Preset"));
    const LilvNodePtr labelPredicate (lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label"));
    std::vector<std::string> labels;
    auto* presets = lilv_plugin_get_related (lookup.lilvPlugin(), presetClass.get());
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // A preset's label may sit in a file that the bundle's manifest only points to, so that
        // file is read before the label is asked for.
        lilv_world_load_resource (world, preset);
        const LilvNodePtr label (lilv_world_get (world, preset, labelPredicate.get(), nullptr));
        // A preset without a label is kept as an empty string, so it makes the comparison fail
        // instead of going unnoticed.
        labels.emplace_back (label != nullptr ? lilv_node_as_string (label.get()) : "");
    }
    lilv_nodes_free (presets);

    std::vector<std::string> expected;
    for (const auto& preset : FactoryPresetTable::presets())
        expected.emplace_back (preset.name);
    // lilv promises no useful order, so both lists are sorted; a duplicate still makes them
    // differ.
    std::sort (labels.begin(), labels.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (labels, expected);
}

namespace
{
    // The plug-in's own state (without the host's port values) after a block has run.
    std::string stateAfterABlock (Lv2Plugin& plugin)
    {
        // The silent block carries the host's control values into the plug-in, so that the saved
        // text reflects them. Each call therefore also moves the instance on by 512 frames.
        std::vector<float> left (HostedPlugin::blockSize), right (HostedPlugin::blockSize);
        plugin.process (left, right);
        return plugin.saveState (false);
    }

    // A state whose one property is `property` (a suffix of the plug-in's URI) = `object`.
    std::string stateText (const std::string& property, const std::string& object)
    {
        // The object is pasted in as it stands, so callers pass a complete Turtle term with its
        // quotes, datatype or angle brackets. The property ":state" turns into the plug-in's URI
        // followed by ":state".
        return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "<urn:daredo:saved> a pset:Preset ; lv2:appliesTo <" DAREDO_LV2_URI "> ;\n"
               "  state:state [ <" DAREDO_LV2_URI
               + property + "> " + object + " ] .\n";
    }

    // The base-64 text of the plug-in's state blob in a saved project (a long literal, in lines).
    std::string savedBlob (const std::string& text)
    {
        // Looks for the full key followed by three quotes, the form of a long literal. Base-64
        // text contains no quote, so the next one ends the blob. Line breaks are removed so that
        // the result fits into an ordinary one-line literal; a missing key gives an empty string.
        const auto key = std::string (DAREDO_LV2_URI ":state> \"\"\"");
        const auto start = text.find (key);
        if (start == std::string::npos)
            return {};
        const auto from = start + key.size();
        auto blob = text.substr (from, text.find ('"', from) - from);
        blob.erase (std::remove (blob.begin(), blob.end(), '\n'), blob.end());
        return blob;
    }
}

// A project keeps the host's port values and the plug-in's state; restored into a new instance,
// the host's controls and the plug-in hold the same values again.
TEST (Lv2State, AProjectRestoresTheControlsAndThePlugIn)
{
    Lv2Plugin saving (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (saving.loaded());
    saving.setParameter ("w1", 0.0f);
    saving.setParameter ("x1", 200.0f);
    // Kept without port values for comparing the plug-in alone, while the project saved next
    // includes them.
    const auto savedState = stateAfterABlock (saving);
    const auto project = saving.saveState();

    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    stateAfterABlock (plugin);
    // Proves that a new instance differs from the saved one; otherwise the equality at the end
    // would hold even if restoring did nothing.
    ASSERT_NE (stateAfterABlock (plugin), savedState);
    ASSERT_TRUE (plugin.restoreState (project));
    // These read the host's controls, which come back through the stored port values; the last
    // check covers the plug-in's own state.
    EXPECT_EQ (plugin.parameterValues().at ("w1"), 0.0f);
    EXPECT_EQ (plugin.parameterValues().at ("x1"), 200.0f);
    EXPECT_EQ (stateAfterABlock (plugin), savedState);
}

// A project saved by the earlier versions, whose LV2 entry was the framework's: no port values,
// the state as the framework's base-64 text under its own key. The plug-in takes its values,
// and the host's unchanged ports do not overwrite them.
TEST (Lv2State, AProjectOfTheFrameworksEntryStillLoads)
{
    std::ifstream file (DAREDO_LV2_FIXTURES "/framework-entry-project.ttl");
    const std::string project ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // Makes sure the fixture was read and really uses the older key, so that the test cannot pass
    // on another path.
    ASSERT_NE (project.find (":StateString>"), std::string::npos);

    // Gets the same two values through its controls, which gives the state that the old project
    // should lead to.
    Lv2Plugin reference (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    reference.setParameter ("w1", 0.0f);
    reference.setParameter ("x1", 200.0f);

    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    // Runs once before restoring, so the plug-in has already seen the host's port values and can
    // later tell that they have not changed.
    stateAfterABlock (plugin);
    ASSERT_TRUE (plugin.restoreState (project));
    EXPECT_EQ (stateAfterABlock (plugin), stateAfterABlock (reference));
    // The project sets no host controls, so the host passes its old values again on this second
    // block; the restored ones have to survive that too.
    EXPECT_EQ (stateAfterABlock (plugin), stateAfterABlock (reference)) << "and on the run after";
}

// Feeds one instance a series of states that it cannot use and checks after each that neither the
// plug-in nor the host's controls moved. The instance is shared, so a change let through by one
// case would also show in those after it.
TEST (Lv2Presets, DamagedOrHostilePresetsChangeNothing)
{
    Lv2Plugin source (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    const auto goodState = savedBlob (source.saveState());
    // An empty result would mean that the blob was not found, and the truncated case below would
    // then test nothing.
    ASSERT_GT (goodState.size(), 100u);

    const std::string base64 = "^^<http://www.w3.org/2001/XMLSchema#base64Binary>";
    // The cases go wrong in different ways: a blob cut in half, content that is no state, no
    // content, a number or a resource where base-64 data belongs, and the older key with unusable
    // values.
    const std::pair<const char*, std::string> states[] = {
        { "truncated", stateText (":state", "\"" + goodState.substr (0, goodState.size() / 2) + "\"" + base64) },
        { "not a state", stateText (":state", "\"bm90IGEgc3RhdGUgYXQgYWxs\"" + base64) },
        { "empty", stateText (":state", "\"\"" + base64) },
        { "a number", stateText (":state", "\"7\"^^<http://www.w3.org/2001/XMLSchema#int>") },
        { "a resource", stateText (":state", "<http://example.org/elsewhere>") },
        { "old key, not base 64", stateText (":StateString", "\"not a state at all\"") },
        { "old key, a number", stateText (":StateString", "\"7\"^^<http://www.w3.org/2001/XMLSchema#int>") },
    };

    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    plugin.loadBundle (DAREDO_LV2_PRESETS);
    // Starts from a preset so that falling back to the defaults would be seen as a change too.
    ASSERT_TRUE (plugin.loadFactoryPreset ("Vocal Focus"));
    const auto controls = plugin.parameterValues();
    ASSERT_EQ (controls.at ("w2"), 55.0f);
    const auto before = stateAfterABlock (plugin);

    for (const auto& [label, state] : states)
    {
        SCOPED_TRACE (label);
        ASSERT_TRUE (plugin.restoreState (state)) << "the host read the state and handed it to the plug-in";
        EXPECT_EQ (stateAfterABlock (plugin), before);
        EXPECT_EQ (plugin.parameterValues(), controls);
    }
}

// The plug-in's run, as a host calls it, makes no heap, lock or file call: with controls moving
// every block, the host's bypass switching and the window's notifications of the moves. Only a
// change of phase mode locks once, where the processor reports its new latency.
TEST (Lv2Realtime, RunsWithoutHeapLockOrFileCalls)
{
    if (! FileAudit::available)
        GTEST_SKIP() << "sanitizer builds intercept these calls themselves";

    Lv2Plugin plugin (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI);
    ASSERT_TRUE (plugin.loaded());
    std::vector<float> left (HostedPlugin::blockSize), right (HostedPlugin::blockSize);
    uint32_t noise = 1;
    const int blocks = 600;
    for (int block = 0; block < blocks; ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The upper 24 bits divided by 2^24 give values from -0.5 to just under 0.5. The right
            // channel is half the left, so the channels differ and the width processing has
            // something to work on.
            noise = noise * 1664525u + 1013904223u;
            left[i] = static_cast<float> (noise >> 8) / 16777216.0f - 0.5f;
            right[i] = 0.5f * left[i];
        }
        // Each block brings new values: w2 runs through 0 to 199, x1 through 40 to 399 and
        // stereoize through 0 to 99.
        plugin.setParameter ("w2", static_cast<float> (block % 200));
        plugin.setParameter ("x1", static_cast<float> (40 + block % 360));
        plugin.setParameter ("stereoize", static_cast<float> (block % 100));
        // Bypass is on for blocks 100 to 199, 300 to 399 and 500 to 599. The phase switch falls on
        // block 300, the same block in which the bypass comes on again.
        plugin.setHostBypass (block / 100 % 2 == 1);
        const bool phaseSwitch = block == blocks / 2;
        if (phaseSwitch)
            plugin.setParameter ("phase", 1.0f);

        RealtimeAudit::Counts counts;
        long fileCalls = 0;
        {
            // Only process() may run between start and stop. Setting parameters, building the
            // trace text and reporting a failure can allocate, so they stay outside, and the
            // counts are copied out before the scope ends.
            FileAudit::start();
            RealtimeAudit::Scope audit;
            plugin.process (left, right);
            counts = audit.counts();
            fileCalls = FileAudit::stop();
        }
        ASSERT_EQ (counts.allocations, 0);
        ASSERT_EQ (counts.deallocations, 0);
        ASSERT_EQ (fileCalls, 0);
        if (phaseSwitch)
            ASSERT_LE (counts.locks, 2) << "the latency report";
        else
            ASSERT_EQ (counts.locks, 0);
    }
    // Zero latency shows that the phase switch really reached the plug-in, so the block with the
    // looser lock limit did exercise it.
    EXPECT_EQ (plugin.latency(), 0);
}
