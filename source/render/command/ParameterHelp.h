#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The list of parameters that --help shows, read from the processor's own parameters: every
// ID with its name, range or choices and default, so the help cannot drift from what --set
// accepts.
class ParameterHelp
{
public:
    // One line per parameter, in the processor's order.
    static juce::String describe (juce::AudioProcessor& processor);
};
