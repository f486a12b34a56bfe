#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Opens the files the renderer writes: WAV, AIFF and FLAC, always stereo (AudioInputReader reads
// them). Every refusal comes back as a one-line reason.
class AudioFiles
{
public:
    AudioFiles();

    // Whether the target's extension names a format that can be written, and the message when not.
    bool canWrite (const juce::File& target);
    static juce::String unknownFormat (const juce::File& target);
    // The extension of a file's name (".wav"), read from the name's bytes: the framework walks a
    // name by its characters, and a byte that is not UTF-8 (0xe9, "é" in Latin-1) takes the dot
    // after it along, so that the name would seem to have none.
    static juce::String extensionOf (const juce::File& file);

    // The output's format follows the target's extension; the data goes to `stream`.
    // Floating-point input stays floating point where the format can hold it (WAV), else 24-bit.
    std::unique_ptr<juce::AudioFormatWriter> createOutput (const juce::File& target, std::unique_ptr<juce::OutputStream> stream,
                                                           double sampleRate, bool floatingPoint, juce::String& error);

    static constexpr int outputChannels = 2;

private:
    juce::AudioFormatManager formats;
};
