#pragma once

#include "FrameSource.h"

#include <FLAC/stream_decoder.h>

#include <vector>

// FLAC through libFLAC's stream decoder, one frame after another. The decoder is given no way to
// seek, so nothing in the file can send it searching; every frame must follow the one before it
// and pass its checksums, and the first that does not ends the reading with a failure.
class FlacFrameSource : public FrameSource
{
public:
    // Whether a file that starts with these bytes is meant to be FLAC (its signature, or the ID3
    // tag some programs put first).
    static bool recognises (const char* firstBytes, size_t size);

    // Reads the metadata from `stream`, which must outlive the source. When the stream
    // information cannot be read, `failure` says why.
    explicit FlacFrameSource (juce::InputStream& stream);
    ~FlacFrameSource() override;

    int read (float* const* channels, int numFrames) override;

private:
    bool decodeFrame();
    void fail (Failure::Kind kind, const juce::String& reason);
    FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__Frame& frame, const FLAC__int32* const* samples);

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte* buffer, size_t* bytes, void* self);
    static FLAC__StreamDecoderWriteStatus writeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const samples[], void* self);
    static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self);
    static void takeError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self);

    juce::InputStream& stream;
    FLAC__StreamDecoder* decoder = nullptr;
    bool hasStreamInfo = false, ended = false;

    // The last frame decoded, scaled as the framework scales fixed-point samples, and how much of it
    // has been handed out.
    std::vector<std::vector<int>> frame;
    int frameLength = 0, frameRead = 0;

    juce::int64 decoded = 0, firstFrame = -1, bytesRead = 0;

    // An error the decoder reported, which stands once another frame follows it. When the stream
    // ends first, the error was the file's end cutting a frame short, and reading just ends there.
    Failure suspected;
};
