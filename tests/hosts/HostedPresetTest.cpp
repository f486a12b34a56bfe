#include "FloatWav.h"
#include "HostSignals.h"
#include "HostedPlugin.h"
#include "PresetExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
    // The same input through the real daredo-render with --preset; its output is aligned with the input.
    FloatWav renderWithPreset (const FloatWav& input, const std::string& preset)
    {
        const auto folder = std::filesystem::temp_directory_path() / ("daredo-preset-" + std::to_string (::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string (std::rand()));
        std::filesystem::create_directories (folder);
        const auto in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
        FloatWav output;
        if (input.write (in))
        {
            const auto command = std::string ("'") + DAREDO_RENDER + "' '" + in + "' '" + out + "' --quiet --preset '" + preset + "'";
            if (std::system (command.c_str()) == 0)
                output.read (out);
        }
        std::filesystem::remove_all (folder);
        return output;
    }
}

TEST (HostedPresets, EveryFactoryPresetLeavesTheTablesValues)
{
    for (const auto& preset : FactoryPresetTable::presets())
    {
        SCOPED_TRACE (preset.name);
        auto plugin = loadHostedPlugin();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->loadFactoryPreset (preset.name));

        const auto actual = plugin->parameterValues();
        const auto expected = expectedPresetValues (preset);
        ASSERT_EQ (actual.size(), expected.size());
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (actual.at (id), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
    }
}

TEST (HostedPresets, APresetSoundsAsTheRendererMakesIt)
{
    // Synthetic width, four band widths, moved crossovers and a level change all take part.
    const std::string preset = "Wide Pads and Reverbs";
    constexpr size_t length = 96000;
    constexpr size_t latency = 6144; // linear phase at 48 kHz
    // A host loads the preset into a running plug-in, whose widths then ramp and whose linear-phase
    // kernels are designed anew, while the renderer starts with it: only the settled second half
    // must match.
    constexpr size_t settled = length / 2;

    FloatWav input;
    input.left = hostNoise (length, 7);
    input.right = hostNoise (length, 8);
    const auto rendered = renderWithPreset (input, preset);
    ASSERT_EQ (rendered.left.size(), length);

    auto plugin = loadHostedPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->loadFactoryPreset (preset));
    auto left = input.left, right = input.right;
    left.resize (length + latency);
    right.resize (length + latency);
    plugin->process (left, right);
    EXPECT_EQ (plugin->latency(), static_cast<int> (latency));

    float largest = 0.0f, loudest = 0.0f;
    for (size_t i = settled; i < length; ++i)
    {
        largest = std::max ({ largest, std::abs (left[i + latency] - rendered.left[i]), std::abs (right[i + latency] - rendered.right[i]) });
        loudest = std::max (loudest, std::abs (rendered.left[i]));
    }
    EXPECT_GT (loudest, 0.1f) << "the renderer wrote silence";
    EXPECT_LT (largest, 1.0e-5f) << "the host's output differs from the renderer's";
}
