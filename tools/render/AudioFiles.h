#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Opens the files the renderer reads and writes: WAV, AIFF and FLAC, mono or stereo in,
// stereo out. Every refusal comes back as a one-line reason.
class AudioFiles
{
public:
    AudioFiles();

    std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::String& error);

    // The output's format follows the target's extension; the data goes to `stream`.
    // Floating-point input stays floating point where the format can hold it (WAV), else 24-bit.
    std::unique_ptr<juce::AudioFormatWriter> createOutput (const juce::File& target, std::unique_ptr<juce::OutputStream> stream,
                                                           double sampleRate, bool floatingPoint, juce::String& error);

    static constexpr int maxInputChannels = 2;
    static constexpr int outputChannels = 2;

private:
    juce::AudioFormatManager formats;
};
