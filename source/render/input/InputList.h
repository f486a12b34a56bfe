#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The files a run works on, from the INPUTs given: a file as it is (whether it exists or can be
// read is the reader's to say), a folder as the audio files directly inside it, sorted by name.
// A file reached twice is taken once, where it first comes.
class InputList
{
public:
    struct Entry
    {
        juce::String shown; // as given, or the folder as given and the name found in it
        juce::File file;
    };

    // `notes` gets a line for each folder that holds no audio file.
    static std::vector<Entry> expand (const juce::StringArray& inputs, juce::StringArray& notes);

    // Whether a name is one the renderer reads by its extension: .wav, .aif, .aiff or .flac.
    static bool isAudioName (const juce::String& name);
};
