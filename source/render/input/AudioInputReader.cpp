/*
 * Delivers the audio of a file or a block of memory as float frames, and refuses with a reason
 * what cannot be read whole. Opening picks a frame source by the first bytes, checks its layout
 * and compares the declared length with the frames held. Later reads go through that source until
 * the declared length is reached. Once a reason is set, reads return nothing, so a caller has to
 * look at it to tell the end from a failure.
 */
#include "AudioInputReader.h"

#include "ChunkMaskingStream.h"
#include "FlacFrameSource.h"
#include "PathKind.h"
#include "PcmChunks.h"
#include "PcmFrameSource.h"

AudioInputReader::AudioInputReader (const juce::File& file) : name (file.getFullPathName().quoted())
{
    if (auto why = PathKind::whyUnreadable ("input", file); why.isNotEmpty())
    {
        reason = why;
        return;
    }
    open ([file] { return std::unique_ptr<juce::InputStream> (file.createInputStream()); });
}

AudioInputReader::AudioInputReader (const void* data, size_t size, const juce::String& streamName) : name (streamName.quoted()),
                                                                                                     bytes (data, size)
{
    // The stream reads from `bytes` without copying, so that member has to outlive it. Each call
    // gives a new stream at the start of the same data.
    open ([this] { return std::make_unique<juce::MemoryInputStream> (bytes.getData(), bytes.getSize(), false); });
}

AudioInputReader::~AudioInputReader() = default;

void AudioInputReader::open (const StreamOpener& openStream)
{
    // A null source comes with a reason when the stream or its chunks were refused, and without
    // one when no format fitted.
    source = openSource (openStream);
    if (reason.isNotEmpty())
        return;
    if (source == nullptr)
        return refuse ("is not a WAV, AIFF or FLAC file that can be read");
    if (source->failure.kind != FrameSource::Failure::none)
        return refuse ("is damaged: " + source->failure.reason);

    // This is a copy, so a length counted below is written both here and in the source.
    layout = source->layout;
    if (auto why = checkLayout(); why.isNotEmpty())
        return refuse (why);
    if (auto why = source->whyUnreadable(); why.isNotEmpty())
        return refuse (why);

    // Some encoders leave a FLAC file's length out of its header; it is then counted by reading
    // the file through once, as the frames are needed before the first block.
    if (layout.declaredFrames == 0 && dynamic_cast<FlacFrameSource*> (source.get()) != nullptr)
        layout.declaredFrames = source->layout.declaredFrames = countFlacFrames (openStream);
    // The counting pass may itself have met damage, and its partial count must not be compared any
    // further.
    if (reason.isNotEmpty())
        return;

    // Rendering the part that is there would pass a damaged file off as a complete one.
    if (const auto held = source->framesHeld(); held < layout.declaredFrames)
        refuse ("is cut short: its header declares " + length (layout.declaredFrames) + " but the file holds only " + length (held));
}

std::unique_ptr<FrameSource> AudioInputReader::openSource (const StreamOpener& openStream)
{
    auto input = openStream();
    if (input == nullptr)
    {
        reason = "cannot read input " + name;
        return nullptr;
    }

    char firstBytes[4] {};
    const auto got = input->read (firstBytes, sizeof (firstBytes));
    // The source has to parse the file from its very start, so the bytes looked at are given back.
    input->setPosition (0);
    // A failed read may return a negative number, which the cast would turn into a huge size.
    if (got > 0 && FlacFrameSource::recognises (firstBytes, static_cast<size_t> (got)))
    {
        // The FLAC source is handed only a reference, so the member keeps the stream alive. The
        // PCM source below takes its stream over instead.
        stream = std::move (input);
        return std::make_unique<FlacFrameSource> (*stream);
    }

    const auto chunks = PcmChunks::inspect (*input);
    input->setPosition (0);
    // Asked first, so that a surround file is told about its channels even if its chunks have a
    // problem too.
    if (chunks.channels > maxChannels)
        refuse (tooManyChannels (chunks.channels));
    else if (chunks.problem.isNotEmpty())
        refuse ("is damaged: " + chunks.problem);
    if (reason.isNotEmpty())
        return nullptr;
    if (! chunks.idsToMask.empty())
        input = std::make_unique<ChunkMaskingStream> (std::move (input), chunks.idsToMask);
    return PcmFrameSource::open (std::move (input));
}

juce::int64 AudioInputReader::countFlacFrames (const StreamOpener& openStream)
{
    auto input = openStream();
    if (input == nullptr)
    {
        refuse ("cannot be read");
        return 0;
    }
    // Counts on a stream and decoder of its own, which leaves the real source at its first frame.
    FlacFrameSource counter (*input);
    juce::AudioBuffer<float> scratch (layout.numChannels, 4096);
    juce::int64 frames = 0;
    // A read of 0 ends the loop at the end of the audio as well as at damage, so the failure is
    // looked at afterwards.
    while (const auto got = counter.read (scratch.getArrayOfWritePointers(), scratch.getNumSamples()))
        frames += got;
    if (counter.failure.kind != FrameSource::Failure::none)
        refuse ("is damaged at " + timeOf (counter.failure.frame) + ": " + counter.failure.reason);
    return frames;
}

juce::String AudioInputReader::checkLayout() const
{
    if (layout.numChannels < 1 || layout.numChannels > maxChannels)
        return tooManyChannels (layout.numChannels);
    // Written as a negation so that a rate that is not a number is refused too: every comparison
    // with it is false.
    if (! (layout.sampleRate >= 8000.0 && layout.sampleRate <= 768000.0))
        return "has an unusable sample rate of " + juce::String (layout.sampleRate) + " Hz";
    if (layout.declaredFrames < 0)
        return "has no readable length";
    return {};
}

int AudioInputReader::read (juce::AudioBuffer<float>& destination, int startFrame, int numFrames)
{
    jassert (destination.getNumChannels() >= layout.numChannels && startFrame + numFrames <= destination.getNumSamples());
    // With 1000 frames declared and 900 read, a request for 512 becomes 100. The next one becomes
    // 0 and returns without a reason, which is the normal end.
    const auto wanted = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, layout.declaredFrames - position));
    if (reason.isNotEmpty() || wanted == 0)
        return 0;

    // checkLayout has limited the channels to this size. A mono file leaves the second pointer
    // null.
    float* channels[maxChannels] {};
    for (int c = 0; c < layout.numChannels; ++c)
        channels[c] = destination.getWritePointer (c, startFrame);
    const auto got = source->read (channels, wanted);
    position += got;
    // Fewer frames than wanted means that declared audio is missing. The frames that did arrive
    // are still returned, and the reason set below stops the next call.
    if (got == wanted)
        return got;

    switch (const auto& failure = source->failure; failure.kind)
    {
        case FrameSource::Failure::damaged:
            refuse ("is damaged at " + timeOf (failure.frame) + ": " + failure.reason);
            break;
        case FrameSource::Failure::unreadable:
            refuse ("could not be read at " + timeOf (failure.frame) + ": " + failure.reason);
            break;
        // The source met no error and simply ran out. `position` already includes the last frames,
        // so it is the length really held.
        case FrameSource::Failure::none:
            refuse ("is cut short: its header declares " + length (layout.declaredFrames) + " but the file holds only " + length (position));
            break;
    }
    return got;
}

juce::String AudioInputReader::tooManyChannels (int channels)
{
    return "has " + juce::String (channels) + " channels; only mono and stereo files can be processed";
}

void AudioInputReader::refuse (const juce::String& why)
{
    // The first reason stays, since later ones tend to follow from it.
    if (reason.isEmpty())
        reason = "input " + name + " " + why;
}

juce::String AudioInputReader::timeOf (juce::int64 frame) const
{
    // Needs a checked sample rate, so it is used only after checkLayout has passed. Frame 66150 at
    // 44100 Hz gives 1.500 s.
    return juce::String (static_cast<double> (frame) / layout.sampleRate, 3) + " s";
}

juce::String AudioInputReader::length (juce::int64 frames) const
{
    return timeOf (frames) + " (" + juce::String (frames) + " frames)";
}
