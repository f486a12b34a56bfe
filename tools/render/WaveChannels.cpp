/*
 * Walks a WAV file's chunks by their declared lengths and keeps the largest channel count found,
 * without reading sample data.
 */
#include "WaveChannels.h"

#include <cstring>

namespace
{
    bool isChunk (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }
}

int WaveChannels::largestDeclared (juce::InputStream& stream)
{
    char header[12] {};
    if (stream.read (header, sizeof (header)) != static_cast<int> (sizeof (header))
        || ! (isChunk (header, "RIFF") || isChunk (header, "RF64")) || ! isChunk (header + 8, "WAVE"))
        return 0;

    // Every chunk moves the walk on by at least its own header, so the file's end bounds it.
    int largest = 0;
    const auto end = stream.getTotalLength();
    for (auto position = stream.getPosition(); position + 8 <= end;)
    {
        char id[4] {};
        stream.setPosition (position);
        stream.read (id, sizeof (id));
        // Taken as unsigned, so that a length of 2 GiB or more cannot move the walk backwards.
        const auto length = static_cast<juce::uint32> (stream.readInt());
        if (isChunk (id, "fmt "))
        {
            stream.skipNextBytes (2);
            largest = std::max (largest, static_cast<int> (static_cast<juce::uint16> (stream.readShort())));
        }
        // Chunks are padded to an even length: one of 5 bytes advances the position by 8 + 5 + 1 =
        // 14.
        position += 8 + static_cast<juce::int64> (length) + (length & 1);
    }
    return largest;
}
