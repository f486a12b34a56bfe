#pragma once

#include "FrameSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

// WAV and AIFF, through the framework's readers: plain sample data, read from the start on.
class PcmFrameSource : public FrameSource
{
public:
    // A source for the stream when it holds a WAV or AIFF file the framework can read; else null.
    static std::unique_ptr<PcmFrameSource> open (std::unique_ptr<juce::InputStream> stream);

    juce::String whyUnreadable() const override;
    juce::int64 framesHeld() override;
    int read (float* const* channels, int numFrames) override;

private:
    explicit PcmFrameSource (std::unique_ptr<juce::AudioFormatReader> reader);

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 held = 0, next = 0;
};
