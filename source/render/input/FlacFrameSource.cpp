/*
 * Drives libFLAC's stream decoder and hands out its frames as float blocks. The constructor reads
 * the metadata, which fills the layout; from then on `read` empties the one decoded frame it holds
 * and calls `decodeFrame` for the next. While that runs, the decoder calls back into the static
 * functions, which reach this object through `self`. A `failure`, once set, ends the reading,
 * while an error the decoder reports first waits in `suspected` for a further frame to confirm it.
 */
#include "FlacFrameSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <climits>
#include <cstring>

namespace
{
    juce::String describe (FLAC__StreamDecoderErrorStatus status)
    {
        switch (status)
        {
            case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
                return "data that is not audio where a frame should begin";
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
                return "a frame header is damaged";
            case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
                return "a frame's audio does not match its checksum";
            case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
                return "a frame cannot be decoded";
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA:
                return "its metadata is damaged";
        }
        // Reached by a status not listed above, which another libFLAC may report.
        return "the decoder reported an error";
    }
}

bool FlacFrameSource::recognises (const char* firstBytes, size_t size)
{
    return (size >= 4 && std::memcmp (firstBytes, "fLaC", 4) == 0) || (size >= 3 && std::memcmp (firstBytes, "ID3", 3) == 0);
}

FlacFrameSource::FlacFrameSource (juce::InputStream& input) : stream (input)
{
    // The decoder keeps `this` for its callbacks, so the object has to stay at the same address
    // for as long as the decoder lives.
    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder, readBytes, nullptr, nullptr, nullptr, nullptr, writeFrame, takeMetadata, takeError, this)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        fail (Failure::unreadable, "the decoder could not be set up");
        return;
    }

    FLAC__stream_decoder_process_until_end_of_metadata (decoder);
    // An error among the metadata counts at once, with no frame needed to confirm it. It comes
    // before the check below because `fail` keeps the first reason, and this one says more than
    // that the stream information is missing.
    if (suspected.kind != Failure::none)
        fail (suspected.kind, suspected.reason);
    if (! hasStreamInfo)
        fail (Failure::damaged, "its stream information is missing");
}

FlacFrameSource::~FlacFrameSource()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
}

int FlacFrameSource::read (float* const* channels, int numFrames)
{
    int done = 0;
    while (done < numFrames)
    {
        // A frame outlasts a call when the block is smaller. With frames of 4096 and a request for
        // 10000, the passes copy 4096, 4096 and 1808, and the remaining 2288 wait for the next
        // call.
        if (frameRead == frameLength && ! decodeFrame())
            break;

        const auto count = std::min (numFrames - done, frameLength - frameRead);
        for (int c = 0; c < layout.numChannels; ++c)
            juce::FloatVectorOperations::convertFixedToFloat (channels[c] + done, frame[static_cast<size_t> (c)].data() + frameRead,
                                                              1.0f / static_cast<float> (0x7fffffff), count);
        frameRead += count;
        done += count;
    }
    return done;
}

bool FlacFrameSource::decodeFrame()
{
    // Zero tells the loop below that no frame has come yet; `takeFrame` sets the length from
    // inside the decoder's call.
    frameLength = frameRead = 0;
    if (ended || failure.kind != Failure::none)
        return false;

    // Each call either decodes a frame or reads on through the stream, so the file's end bounds
    // the work; a call that does neither would be repeated for ever, and ends the reading.
    while (frameLength == 0 && failure.kind == Failure::none)
    {
        const auto bytesBefore = bytesRead;
        const auto going = FLAC__stream_decoder_process_single (decoder);
        if (failure.kind != Failure::none)
            break;

        const auto state = FLAC__stream_decoder_get_state (decoder);
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM)
        {
            // A suspected error is left unconfirmed here, and later calls return at once without
            // asking the decoder again.
            ended = true;
            break;
        }
        if (! going)
            fail (Failure::damaged, juce::String ("the decoder stopped (") + FLAC__StreamDecoderStateString[state] + ")");
        else if (frameLength == 0 && bytesRead == bytesBefore)
            fail (Failure::damaged, "the decoder makes no progress");
    }
    return frameLength > 0;
}

void FlacFrameSource::fail (Failure::Kind kind, const juce::String& reason)
{
    // The first failure stands, since later ones tend to follow from it. `decoded` counts the
    // samples per channel accepted so far, so it places the failure just after the last good
    // frame.
    if (failure.kind == Failure::none)
        failure = { kind, decoded, reason };
}

FLAC__StreamDecoderWriteStatus FlacFrameSource::takeFrame (const FLAC__Frame& decodedFrame, const FLAC__int32* const* samples)
{
    const auto& header = decodedFrame.header;
    // `frame` has one buffer per channel of the stream information, and the shift below comes from
    // its bit depth, so a frame in another format cannot be stored.
    if (static_cast<int> (header.channels) != layout.numChannels || static_cast<int> (header.bits_per_sample) != layout.bitsPerSample
        || static_cast<double> (header.sample_rate) != layout.sampleRate)
    {
        fail (Failure::damaged, "a frame's format differs from the stream's");
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    // Frames carry their place in the stream; one that is not where the last one ended means audio
    // was lost in between (or the number itself is damaged).
    const auto place = static_cast<juce::int64> (header.number.sample_number);
    // The first frame sets the origin, so a stream may start at any number. If it starts at 8192
    // and holds 4096 samples, the next must say 12288: less 8192, that is the 4096 decoded.
    if (firstFrame < 0)
        firstFrame = place;
    if (place - firstFrame != decoded)
    {
        fail (Failure::damaged, "frames are missing or out of order");
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    // Shifted to the top of 32 bits as the framework's own reader does, so that both give the same floats.
    const auto length = static_cast<int> (header.blocksize);
    // For 16 bits the shift is 16: a sample of 16384 becomes 1073741824, which `read` scales to
    // about 0.5. The shift is done unsigned, so that negative samples keep their bit pattern.
    const auto shift = static_cast<unsigned int> (32 - layout.bitsPerSample);
    for (int c = 0; c < layout.numChannels; ++c)
    {
        auto& channel = frame[static_cast<size_t> (c)];
        // The buffer only grows, so after a shorter frame it still has old samples at its end;
        // `frameLength` marks where the valid ones stop.
        channel.resize (std::max (channel.size(), static_cast<size_t> (length)));
        for (int i = 0; i < length; ++i)
            channel[static_cast<size_t> (i)] = static_cast<int> (static_cast<juce::uint32> (samples[c][i]) << shift);
    }
    frameLength = length;
    decoded += length;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

FLAC__StreamDecoderReadStatus FlacFrameSource::readBytes (const FLAC__StreamDecoder*, FLAC__byte* buffer, size_t* bytes, void* self)
{
    auto& source = *static_cast<FlacFrameSource*> (self);
    if (source.failure.kind != Failure::none)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;

    // The stream takes its count as an int, so a larger request is cut down; the decoder asks
    // again for the rest.
    const auto got = source.stream.read (buffer, static_cast<int> (std::min<size_t> (*bytes, INT_MAX)));
    // A file's status is checked as well as the count, so that a failed read which returns 0 bytes
    // is not taken for the end of the file.
    if (auto* file = dynamic_cast<juce::FileInputStream*> (&source.stream); got < 0 || (file != nullptr && file->getStatus().failed()))
    {
        source.fail (Failure::unreadable, file != nullptr ? file->getStatus().getErrorMessage() : juce::String ("the stream failed"));
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    *bytes = static_cast<size_t> (got);
    source.bytesRead += got;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus FlacFrameSource::writeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* decodedFrame,
                                                            const FLAC__int32* const samples[], void* self)
{
    auto& source = *static_cast<FlacFrameSource*> (self);
    // A frame arriving after an error shows that the damage lies inside the audio and is not a
    // cut-off end. This frame is dropped too, so nothing from beyond the damage is handed out.
    if (source.suspected.kind != Failure::none && source.failure.kind == Failure::none)
        source.failure = source.suspected;
    if (source.failure.kind != Failure::none)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    return source.takeFrame (*decodedFrame, samples);
}

void FlacFrameSource::takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
{
    auto& source = *static_cast<FlacFrameSource*> (self);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || source.hasStreamInfo)
        return;

    const auto& info = metadata->data.stream_info;
    source.hasStreamInfo = true;
    auto& layout = source.layout;
    layout.formatName = "FLAC file";
    layout.sampleRate = info.sample_rate;
    layout.numChannels = static_cast<int> (info.channels);
    layout.bitsPerSample = static_cast<int> (info.bits_per_sample);
    // FLAC uses a total of 0 for a length the encoder did not record; it is passed on as 0.
    layout.declaredFrames = static_cast<juce::int64> (info.total_samples);
    source.frame.resize (info.channels);
}

void FlacFrameSource::takeError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self)
{
    auto& source = *static_cast<FlacFrameSource*> (self);
    // One damaged spot can set off several errors; the first is kept, with the position reached by
    // then.
    if (source.suspected.kind == Failure::none)
        source.suspected = { Failure::damaged, source.decoded, describe (status) };
}
