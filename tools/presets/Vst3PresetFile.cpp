#include "Vst3PresetFile.h"

juce::String Vst3PresetFile::componentClassId()
{
    // The framework's VST3 wrapper builds its component id from these four words when it does
    // not replace a VST2 plug-in; a host compares a preset's id with it before loading.
    const juce::uint32 words[] = { 0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode };
    juce::String id;
    for (auto word : words)
        id << juce::String::toHexString (static_cast<juce::int64> (word)).paddedLeft ('0', 8).toUpperCase();
    return id;
}

juce::MemoryBlock Vst3PresetFile::create (const juce::MemoryBlock& componentState, const juce::String& classId)
{
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto stateSize = static_cast<juce::int64> (componentState.getSize());

    juce::MemoryOutputStream file;
    file.write ("VST3", 4);
    file.writeInt (1);
    file.write (classId.paddedRight ('0', 32).substring (0, 32).toRawUTF8(), 32);
    file.writeInt64 (headerSize + stateSize);
    file.write (componentState.getData(), componentState.getSize());
    file.write ("List", 4);
    file.writeInt (1);
    file.write ("Comp", 4);
    file.writeInt64 (headerSize);
    file.writeInt64 (stateSize);
    return file.getMemoryBlock();
}
