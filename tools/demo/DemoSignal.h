#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short piece of stereo material for trying the imager: a centred (mono) bass and melody,
// and a wide pad with ticks panned hard left and right. Always the same samples.
class DemoSignal
{
public:
    static juce::AudioBuffer<float> make (double sampleRate, double seconds);
};
