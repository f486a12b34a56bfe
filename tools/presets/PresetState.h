#pragma once

#include "FactoryPresetTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A table preset as the state blob the plug-in itself writes: a fresh processor takes the
// preset's settings and answers getStateInformation. A setting that names no parameter, or
// a value the parameter would not keep exactly (outside its range, between its steps), is an
// error rather than a silently different preset.
class PresetState
{
public:
    static juce::MemoryBlock create (const FactoryPresetTable::Preset& preset, juce::String& error);
};
