#pragma once

#include <juce_core/juce_core.h>

// The channel count a WAV file's format chunks declare, read before the framework's reader sees
// the file: given thousands of channels and a channel mask that does not fit them, that reader
// names every channel one by one, which takes seconds, for a file refused for its channels anyway.
class WaveChannels
{
public:
    // The largest count among the file's format chunks; 0 when it is not a WAV file.
    static int largestDeclared (juce::InputStream& stream);
};
