#include "LevelTally.h"

#include <cmath>

void LevelTally::add (const juce::AudioBuffer<float>& buffer, int start, int numFrames, juce::int64 streamFrame)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel, start);
        auto& channelPeak = peak[static_cast<size_t> (channel)];
        for (int i = 0; i < numFrames; ++i)
        {
            if (std::isfinite (samples[i]))
            {
                channelPeak = std::max (channelPeak, std::abs (samples[i]));
                continue;
            }
            ++nonFiniteSamples;
            const auto frame = streamFrame + i;
            if (firstNonFiniteFrame < 0 || frame < firstNonFiniteFrame)
                firstNonFiniteFrame = frame;
        }
    }
}
