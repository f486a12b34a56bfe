#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in state blob in a file of its own: exactly the bytes a host stores in a project.
class StateFile
{
public:
    // Hands the file's bytes to the processor as a host would. A file that is not a state of
    // this processor is refused with a reason instead of being silently ignored.
    static juce::String load (const juce::File& file, juce::AudioProcessor& processor, const juce::Identifier& treeType);

    // Writes the processor's current state; empty on success, else the reason.
    static juce::String save (const juce::File& file, juce::AudioProcessor& processor);
};
