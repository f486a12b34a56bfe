#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The renderer's side of the factory presets: listing them, and loading one by name into the
// processor through its state, exactly as a host loads the preset's file.
class FactoryPresets
{
public:
    // One line per preset: its name, then what it is for.
    static juce::String listing();

    // Empty on success; for an unknown name, the reason with the names there are.
    static juce::String load (const juce::String& name, juce::AudioProcessor& processor);
};
