#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// How many frames an input really holds. A WAV or AIFF header declares the length of its sample
// data, and the framework's readers trust it: a file cut short (a recorder that crashed, a copy
// that stopped) reads as complete, with silence where the data is missing.
class StoredLength
{
public:
    // The frames the file holds, at most the declared length. Formats whose length cannot be
    // measured this way (compressed ones) report their declared length.
    static juce::int64 framesHeld (juce::AudioFormatReader& reader);
};
