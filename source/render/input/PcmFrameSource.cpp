#include "PcmFrameSource.h"

#include "StoredLength.h"

std::unique_ptr<PcmFrameSource> PcmFrameSource::open (std::unique_ptr<juce::InputStream> stream)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return nullptr;
    return std::unique_ptr<PcmFrameSource> (new PcmFrameSource (std::move (reader)));
}

PcmFrameSource::PcmFrameSource (std::unique_ptr<juce::AudioFormatReader> formatReader) : reader (std::move (formatReader))
{
    layout.formatName = reader->getFormatName();
    layout.sampleRate = reader->sampleRate;
    layout.numChannels = static_cast<int> (reader->numChannels);
    layout.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    layout.floatingPoint = reader->usesFloatingPointData;
    layout.declaredFrames = reader->lengthInSamples;
}

juce::String PcmFrameSource::whyUnreadable() const
{
    // The framework's readers convert only these sample sizes. Any other is read as silence, or
    // never read at all where a frame outgrows the reader's buffer (it then waits for ever for
    // a frame that never fits).
    const auto bits = layout.bitsPerSample;
    const auto readable = layout.floatingPoint ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (! readable)
        return "holds " + juce::String (bits) + "-bit " + (layout.floatingPoint ? "floating-point " : "") + "samples, which cannot be read";
    return {};
}

juce::int64 PcmFrameSource::framesHeld()
{
    held = StoredLength::framesHeld (*reader);
    return held;
}

int PcmFrameSource::read (float* const* channels, int numFrames)
{
    const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, held - next));
    if (available > 0 && ! reader->read (channels, layout.numChannels, next, available))
    {
        failure = { Failure::unreadable, next, "the reader failed" };
        return 0;
    }

    // The framework's readers fill what the system could not read with silence; a disk that
    // fails must not pass for a quiet passage.
    if (auto* file = dynamic_cast<juce::FileInputStream*> (reader->input); file != nullptr && file->getStatus().failed())
    {
        failure = { Failure::unreadable, next, file->getStatus().getErrorMessage() };
        return 0;
    }
    next += available;
    return available;
}
