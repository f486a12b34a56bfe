#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Opens the files the renderer reads and writes: WAV, AIFF and FLAC, mono or stereo in,
// stereo out. Every refusal comes back as a one-line reason.
class AudioFiles
{
public:
    AudioFiles();

    // Only complete regular files are read: a pipe or a device is refused before it is opened
    // (opening one waits for a writer or never ends), and so is a file shorter than its header says.
    std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::String& error);

    // Whether the target's extension names a format that can be written, and the message when not.
    bool canWrite (const juce::File& target);
    static juce::String unknownFormat (const juce::File& target);

    // The output's format follows the target's extension; the data goes to `stream`.
    // Floating-point input stays floating point where the format can hold it (WAV), else 24-bit.
    std::unique_ptr<juce::AudioFormatWriter> createOutput (const juce::File& target, std::unique_ptr<juce::OutputStream> stream,
                                                           double sampleRate, bool floatingPoint, juce::String& error);

    static constexpr int maxInputChannels = 2;
    static constexpr int outputChannels = 2;

private:
    juce::AudioFormatManager formats;
};
