/*
 * Turns the command line into a length in seconds, has DemoSignal render that much at 48 kHz and
 * hands the samples to a WAV writer, replacing a file already at that path. Exit code 2 means bad
 * arguments, 1 a file that could not be written.
 */
#include "DemoSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

// Writes the demo material as a 24-bit stereo WAV: daredo-demo-signal OUTPUT.wav [SECONDS]
int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: daredo-demo-signal OUTPUT.wav [SECONDS]\n";
        return 2;
    }

    const auto seconds = argc == 3 ? juce::String (argv[2]).getDoubleValue() : 6.0;
    if (seconds <= 0.0 || seconds > 600.0)
    {
        std::cerr << "daredo-demo-signal: SECONDS must be between 0 and 600\n";
        return 2;
    }

    constexpr double sampleRate = 48000.0;
    const auto signal = DemoSignal::make (sampleRate, seconds);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // FileOutputStream opens an existing file at its end, so an old WAV has to go first or the new
    // one would be appended to it.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (stream->openedOk() ? wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0) : nullptr);
    if (writer != nullptr)
        stream.release(); // now owned by the writer
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
    {
        std::cerr << "daredo-demo-signal: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
