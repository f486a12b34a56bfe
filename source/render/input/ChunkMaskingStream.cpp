/*
 * Passes each read on to the wrapped stream, then overwrites the masked ids in the caller's
 * buffer.
 */
#include "ChunkMaskingStream.h"

#include <algorithm>

ChunkMaskingStream::ChunkMaskingStream (std::unique_ptr<juce::InputStream> sourceStream, std::vector<juce::int64> masked)
    : source (std::move (sourceStream)), ids (std::move (masked))
{
}

int ChunkMaskingStream::read (void* destination, int maxBytes)
{
    const auto from = source->getPosition();
    const auto got = source->read (destination, maxBytes);
    // Four bytes no reader takes for a chunk it knows.
    constexpr char unknown[] = "????";
    auto* bytes = static_cast<char*> (destination);
    // An id can straddle two reads: with one at 100, a read from 102 masks only buffer offsets 0
    // and 1.
    for (const auto id : ids)
        for (juce::int64 at = std::max (id, from); at < std::min (id + 4, from + got); ++at)
            bytes[at - from] = unknown[at - id];
    return got;
}
