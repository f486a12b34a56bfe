#include "StoredLength.h"

namespace
{
    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        const auto format = reader.getFormatName();
        return format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName();
    }
}

juce::int64 StoredLength::framesHeld (juce::AudioFormatReader& reader)
{
    const auto declared = reader.lengthInSamples;
    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8;
    auto* stream = reader.input;
    if (! isUncompressed (reader) || stream == nullptr || bytesPerFrame <= 0 || declared <= 0)
        return declared;

    // The readers seek to the start of the sample data plus the frame asked for, then read it:
    // after reading frame 0 the stream stands one frame past the data's start, unless the file
    // ended sooner.
    juce::AudioBuffer<float> firstFrame (static_cast<int> (reader.numChannels), 1);
    reader.read (&firstFrame, 0, 1, 0, true, true);
    const auto fileEnd = stream->getTotalLength();
    const auto afterFirstFrame = stream->getPosition();
    if (afterFirstFrame >= fileEnd)
        return declared > 1 ? 0 : declared; // one frame at most: the rest is missing either way

    const auto dataStart = afterFirstFrame - bytesPerFrame;
    return std::min (declared, (fileEnd - dataStart) / bytesPerFrame);
}
