#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The hosted plug-in's parameters in the order of the processor's own layout, found by name:
// formats list them in orders of their own, and the host's bypass (added by the format) is
// left out.
class HostedParameters
{
public:
    explicit HostedParameters (juce::AudioProcessor& hosted);

    int size() const noexcept { return static_cast<int> (hosted.size()); }
    juce::AudioProcessorParameter& operator[] (int index) const { return *hosted[static_cast<size_t> (index)]; }
    const juce::RangedAudioParameter& own (int index) const { return *own_[static_cast<size_t> (index)]; }
    int indexOf (const char* id) const;

    // Every parameter to a random normalised value; "phase" only when `includePhase`.
    void randomise (juce::Random& random, bool includePhase) const;
    void setPhase (bool minimum) const;

    // Half a step in normalised terms: how far a stored and restored value may differ.
    float tolerance (int index) const;

private:
    std::vector<juce::RangedAudioParameter*> own_;
    std::vector<juce::AudioProcessorParameter*> hosted;
};
