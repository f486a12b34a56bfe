#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The peak of each channel of a stereo stream, and the samples in it that are not finite (NaN
// or infinity). Those are counted apart: a peak cannot show them, and a file holding them
// plays as silence or a full-scale burst, depending on the player.
class LevelTally
{
public:
    // Adds `numFrames` frames of the buffer's first two channels, from `start`; `streamFrame`
    // is where the first of them lies in the whole stream.
    void add (const juce::AudioBuffer<float>& buffer, int start, int numFrames, juce::int64 streamFrame);

    // The largest finite magnitude per channel.
    std::array<float, 2> peak {};
    juce::int64 nonFiniteSamples = 0;
    juce::int64 firstNonFiniteFrame = -1;
};
