#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Pictures a processor's window as a host would show it: the editor the processor creates,
// given a moment for its timers to catch up with the audio it has seen, rendered off screen.
class WindowSnapshot
{
public:
    static constexpr int settleMilliseconds = 400;

    // Empty on success, else the reason. Needs a message manager on this thread.
    static juce::String save (juce::AudioProcessor& processor, const juce::File& png);
};
