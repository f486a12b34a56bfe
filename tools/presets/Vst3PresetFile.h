#pragma once

#include <juce_core/juce_core.h>

// A .vstpreset file as VST3 hosts read it: the header ("VST3", version 1, the component's class
// id as 32 hex digits, the offset of the chunk list), the component state, and the chunk list
// with one "Comp" entry pointing at that state. All integers are little-endian.
class Vst3PresetFile
{
public:
    // The class id of the plug-in's audio component, as the framework's VST3 wrapper declares it
    // from the manufacturer and plug-in codes.
    static juce::String componentClassId();

    static juce::MemoryBlock create (const juce::MemoryBlock& componentState, const juce::String& classId);
};
