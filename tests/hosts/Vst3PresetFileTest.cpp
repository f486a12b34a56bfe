/*
 * Feeds damaged and foreign preset files to one hosted instance and checks that its parameter
 * values stay as they were. Some cases patch or cut the bytes of a good preset, which the host
 * must refuse; others wrap unusable state in a well-formed file, which loads but must have no
 * effect. The same instance serves every case, so lasting harm from one would show in a later one.
 */
#include "Vst3Plugin.h"
#include "Vst3PresetFile.h"

#include <gtest/gtest.h>

namespace
{
    // Lays text out as a marker, a byte count, the text and a closing zero that the count leaves
    // out: "hello world" takes 4 + 4 + 11 + 1 = 20 bytes.
    juce::MemoryBlock stateBlob (const std::string& xml)
    {
        juce::MemoryOutputStream blob;
        blob.writeInt (0x21324356);
        blob.writeInt (static_cast<int> (xml.size()));
        blob.write (xml.data(), xml.size());
        blob.writeByte (0);
        return blob.getMemoryBlock();
    }

    // Takes the block by value, so the good file stays intact for the following cases.
    juce::MemoryBlock changed (juce::MemoryBlock data, size_t offset, const void* bytes, size_t size)
    {
        data.copyFrom (bytes, static_cast<int> (offset), size);
        return data;
    }

    juce::MemoryBlock truncated (const juce::MemoryBlock& data, size_t size) { return { data.getData(), size }; }
}

TEST (Vst3PresetFiles, DamagedOrHostileFilesChangeNothing)
{
    Vst3Plugin plugin (DAREDO_VST3_BUNDLE);
    ASSERT_NE (plugin.instance(), nullptr) << plugin.loadError();
    ASSERT_TRUE (plugin.loadFactoryPreset ("Vocal Focus"));
    const auto before = plugin.parameterValues();

    juce::MemoryBlock good;
    ASSERT_TRUE (juce::File (DAREDO_VST3_PRESETS).getChildFile ("Mono Bass.vstpreset").loadFileAsData (good));
    const auto size = good.getSize();
    const auto classId = Vst3PresetFile::componentClassId();
    // Both are 64-bit because the cases below overwrite eight-byte fields with them.
    const juce::int64 farAway = 1 << 30, nothing = 0;
    // 100000 tags opened and none closed: a parser that recursed for each level without a limit
    // could exhaust the stack.
    const std::string deepNesting = [] {
        std::string text = "<QVStereo>";
        for (int i = 0; i < 100000; ++i)
            text += "<a>";
        return text;
    }();

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        bool refused; // the host's reader refuses it; otherwise the plug-in ignores the state in it
    };
    const Case cases[] = {
        { "empty", {}, true },
        { "header only", truncated (good, 48), true },
        { "cut inside the state", truncated (good, size / 2), true },
        { "cut inside the chunk list", truncated (good, size - 10), true },
        { "another plug-in's class id", changed (good, 8, "00000000", 8), true },
        { "chunk list beyond the end", changed (good, 40, &farAway, 8), true },
        { "empty state chunk", changed (good, size - 8, &nothing, 8), true },
        { "state of another type", Vst3PresetFile::create (stateBlob ("<QVMono><PARAM id=\"w1\" value=\"1\"/></QVMono>"), classId), false },
        { "state nested without end", Vst3PresetFile::create (stateBlob (deepNesting), classId), false },
        { "state that is not XML", Vst3PresetFile::create (stateBlob ("hello world"), classId), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Acceptance alone proves little for the last three cases, which return true, so the
        // values are compared as well.
        EXPECT_EQ (plugin.loadPresetFile (c.file), ! c.refused);
        EXPECT_EQ (plugin.parameterValues(), before);
    }

    EXPECT_TRUE (plugin.loadPresetFile (good)) << "the undamaged file still loads after all that";
    EXPECT_EQ (plugin.parameterValues().at ("w1"), 0.0f);
}
