#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A look at a WAV or AIFF file's chunks before the framework's reader sees them. That reader
// takes what a chunk says on trust: it sets aside memory for the whole of a metadata chunk before
// reading it (gigabytes, for a damaged length in a file of a few hundred bytes), goes through as
// many AIFF markers and comments as a count says, and, given thousands of channels with a channel
// mask that does not fit them, names every channel one by one; each of the last two takes
// seconds for a few damaged bytes. And an AIFF file without its sample data chunk is read from
// its first byte, header and all, as audio. Such files are refused here instead.
//
// An AIFF category chunk (Apple Loops' tags) is scanned for tags at fixed steps, each tag's
// first letters read wherever a step lands, past the chunk's end included. The renderer needs
// nothing from it: the walk gives where those chunks' ids lie, for the framework's reader to
// see them masked (ChunkMaskingStream), and so skip them.
class PcmChunks
{
public:
    struct Findings
    {
        int channels = 0;                   // the largest count any format chunk declares
        juce::String problem;               // a chunk that runs past the end of the file or cannot hold what it counts, or no sample data; empty when none
        std::vector<juce::int64> idsToMask; // where the ids of the chunks the reader is not to look into begin
    };

    // Empty findings when the stream holds neither a WAV nor an AIFF file.
    static Findings inspect (juce::InputStream& stream);
};
