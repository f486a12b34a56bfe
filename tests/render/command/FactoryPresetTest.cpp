/*
 * Checks the named presets from the command line down to the parameter values the plug-in ends up
 * with. A render saves its state to a file, a fresh processor loads that file, and its values are
 * compared with those expected for the preset. The last test needs no render: it asks PresetState
 * directly which settings it accepts.
 */
#include "PresetExpectations.h"
#include "PresetState.h"
#include "RenderFixture.h"
#include "plugin/StereoProcessor.h"

namespace
{
    using RenderPresets = RenderFixture;

    // The values come from a processor that has loaded the file, so a setting that is written but
    // not restored shows up as a difference.
    std::map<std::string, float> valuesInStateFile (const juce::File& file)
    {
        juce::MemoryBlock state;
        file.loadFileAsData (state);
        StereoProcessor processor;
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        std::map<std::string, float> values;
        for (const auto& parameter : expectedParameters)
            values[parameter.id] = processor.apvts.getRawParameterValue (parameter.id)->load();
        return values;
    }

    // The tolerance is relative above 1 and absolute below it: 1234 Hz may be off by 1.234, a
    // value of 0 by 0.001. The size check comes first because at() throws on a missing id.
    void expectNear (const std::map<std::string, float>& actual, const std::map<std::string, float>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (actual.at (id), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
    }
}

TEST_F (RenderPresets, EveryPresetLoadsByNameInAnyLetterCaseWithSetsOnTop)
{
    writeAudio ("in.wav", noise (2, 2000, 4));
    for (const auto& preset : FactoryPresetTable::presets())
    {
        SCOPED_TRACE (preset.name);
        const auto name = juce::String (preset.name);
        ASSERT_EQ (render ({ "in.wav", "out.wav", "--quiet", "--preset", name.toUpperCase(), "--save-state", "as-is.state" }), RenderCommand::success) << err;
        expectNear (valuesInStateFile (file ("as-is.state")), expectedPresetValues (preset));

        // One --set stands before --preset and one after it; both must win over the preset,
        // whatever their place on the line.
        ASSERT_EQ (render ({ "in.wav", "out.wav", "--quiet", "--set", "out=-4", "--preset", name.toLowerCase(), "--set", "w2=70", "--save-state", "changed.state" }), RenderCommand::success) << err;
        auto expected = expectedPresetValues (preset);
        expected["w2"] = 70.0f;
        expected["out"] = -4.0f;
        expectNear (valuesInStateFile (file ("changed.state")), expected);
    }
}

TEST_F (RenderPresets, ListsThePresetsAndRefusesUnknownNamesAndAStateBeside)
{
    ASSERT_EQ (render ({ "--list-presets" }), RenderCommand::success) << err;
    // The two spaces after the name make sure the whole name is matched, not the start of a longer
    // one.
    for (const auto& preset : FactoryPresetTable::presets())
        EXPECT_NE (out.find (std::string (preset.name) + "  "), std::string::npos) << preset.name;

    writeAudio ("in.wav", noise (2, 2000, 5));
    EXPECT_EQ (render ({ "in.wav", "out.wav", "--preset", "Mono Bas" }), RenderCommand::badCommandLine);
    EXPECT_NE (err.find ("no preset named \"Mono Bas\"; there are: Neutral, Mono Bass"), std::string::npos) << err;
    EXPECT_FALSE (file ("out.wav").exists());

    // in.state does not exist, yet the answer must be about the two options together and not about
    // the missing file.
    EXPECT_EQ (render ({ "in.wav", "out.wav", "--preset", "Neutral", "--state", "in.state" }), RenderCommand::badCommandLine);
    EXPECT_NE (err.find ("only one of them"), std::string::npos) << err;
}

TEST (PresetState, RefusesSettingsThePlugInWouldNotKeep)
{
    struct Case
    {
        const char* what;
        FactoryPresetTable::Setting setting;
        bool kept;
    };
    // The steps count as well as the range: -2.5 lies on a step of out, -2.55 between two.
    const Case cases[] = {
        { "a width on its steps", { "w3", 135.0f }, true },
        { "a level on its steps", { "out", -2.5f }, true },
        { "a crossover on its steps", { "x2", 1234.0f }, true },
        { "a choice by its index", { "mono", 1.0f }, true },
        { "an unknown parameter", { "width", 100.0f }, false },
        { "above the range", { "w1", 250.0f }, false },
        { "below the range", { "x1", 30.0f }, false },
        { "between the steps", { "out", -2.55f }, false },
        { "between two choices", { "phase", 0.5f }, false },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        // Error and state exclude each other: a kept setting gives a state and no error, a refused
        // one an error and an empty state.
        const auto state = PresetState::create ({ "Test", "", { c.setting } }, error);
        EXPECT_EQ (error.isEmpty(), c.kept) << c.what << ": " << error;
        EXPECT_EQ (state.isEmpty(), ! c.kept) << c.what;
    }
}
