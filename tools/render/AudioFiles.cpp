/*
 * Puts a format manager between the renderer and the audio files at both ends of a run. For input,
 * the checks go from the path to the stream, the decoded header and the stored length, and the
 * first that fails leaves its reason in the caller's error string and returns an empty pointer.
 * For output, the target's extension picks the format, while the samples go to a stream that the
 * caller supplies.
 */
#include "AudioFiles.h"

#include "PathKind.h"
#include "StoredLength.h"

namespace
{
    juce::String quoted (const juce::File& file) { return file.getFullPathName().quoted(); }

    juce::String frames (juce::int64 count, double sampleRate)
    {
        // The frame count shows a loss too small for three decimals: 24000 frames at 48000 Hz read
        // "0.500 s (24000 frames)". The rate must not be zero, which openInput's range check
        // ensures before it calls this.
        return juce::String (static_cast<double> (count) / sampleRate, 3) + " s (" + juce::String (count) + " frames)";
    }
}

AudioFiles::AudioFiles()
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::openInput (const juce::File& file, juce::String& error)
{
    // The lambda's nullptr converts to an empty unique_ptr, so one return statement both sets the
    // reason and refuses. The error string is left alone on success.
    auto refuse = [&error] (const juce::String& reason) { error = reason; return nullptr; };

    if (auto reason = PathKind::whyUnreadable ("input", file); reason.isNotEmpty())
        return refuse (reason);

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return refuse ("cannot read input " + quoted (file));

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return refuse ("input " + quoted (file) + " is not a WAV, AIFF or FLAC file that can be read");
    if (reader->numChannels < 1 || reader->numChannels > maxInputChannels)
        return refuse ("input " + quoted (file) + " has " + juce::String (reader->numChannels)
                       + " channels; only mono and stereo files can be processed");
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0)
        return refuse ("input " + quoted (file) + " has an unusable sample rate of " + juce::String (reader->sampleRate) + " Hz");
    // A length of zero passes: an empty file is not refused here.
    if (reader->lengthInSamples < 0)
        return refuse ("input " + quoted (file) + " has no readable length");

    // Rendering the part that is there would pass a damaged file off as a complete one.
    if (const auto held = StoredLength::framesHeld (*reader); held < reader->lengthInSamples)
        return refuse ("input " + quoted (file) + " is cut short: its header declares " + frames (reader->lengthInSamples, reader->sampleRate)
                       + " but the file holds only " + frames (held, reader->sampleRate));
    return reader;
}

bool AudioFiles::canWrite (const juce::File& target)
{
    return formats.findFormatForFileExtension (target.getFileExtension()) != nullptr;
}

juce::String AudioFiles::unknownFormat (const juce::File& target)
{
    return "output " + quoted (target) + ": unknown format; use .wav, .aif, .aiff or .flac";
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::createOutput (const juce::File& target, std::unique_ptr<juce::OutputStream> stream,
                                                                   double sampleRate, bool floatingPoint, juce::String& error)
{
    auto refuse = [&error] (const juce::String& reason) { error = reason; return nullptr; };

    auto* format = formats.findFormatForFileExtension (target.getFileExtension());
    if (format == nullptr)
        return refuse (unknownFormat (target));

    const auto bits = floatingPoint && format->getPossibleBitDepths().contains (32) ? 32 : 24;

    // The stream is only lent to this call. When no writer comes back, the unique_ptr still owns
    // the stream and closes it on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (outputChannels), bits, {}, 0));
    if (writer == nullptr)
        return refuse ("cannot write " + juce::String (sampleRate) + " Hz audio as " + format->getFormatName());

    stream.release(); // now owned by the writer
    return writer;
}
