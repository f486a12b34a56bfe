#include "PcmChunks.h"

#include <cstring>

namespace
{
    bool is (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

    juce::String describe (const char* id, juce::int64 position)
    {
        for (int i = 0; i < 4; ++i)
            if (id[i] < ' ' || id[i] > '~')
                return "a chunk at byte " + juce::String (position);
        return "its \"" + juce::String (id, 4) + "\" chunk";
    }
}

PcmChunks::Findings PcmChunks::inspect (juce::InputStream& stream)
{
    char header[12] {};
    if (stream.read (header, sizeof (header)) != static_cast<int> (sizeof (header)))
        return {};
    const auto wave = (is (header, "RIFF") || is (header, "RF64")) && is (header + 8, "WAVE");
    const auto aiff = is (header, "FORM") && (is (header + 8, "AIFF") || is (header + 8, "AIFC"));
    if (! wave && ! aiff)
        return {};

    // Every chunk moves the walk on by at least its own header, so the file's end bounds it.
    Findings findings;
    auto hasSampleData = false;
    const auto end = stream.getTotalLength();
    for (juce::int64 position = sizeof (header); position + 8 <= end;)
    {
        char id[4] {};
        stream.setPosition (position);
        stream.read (id, sizeof (id));
        const auto length = static_cast<juce::uint32> (wave ? stream.readInt() : stream.readIntBigEndian());

        if (is (id, wave ? "fmt " : "COMM"))
        {
            if (wave)
                stream.skipNextBytes (2);
            const auto channels = wave ? stream.readShort() : stream.readShortBigEndian();
            findings.channels = std::max (findings.channels, static_cast<int> (static_cast<juce::uint16> (channels)));
        }

        // An AIFF marker or comment takes at least 8 bytes; the framework's reader goes through
        // as many as the count says, file or no file (a second and more for each damaged count).
        if (aiff && (is (id, "MARK") || is (id, "COMT")) && findings.problem.isEmpty())
        {
            const auto count = static_cast<juce::uint16> (stream.readShortBigEndian());
            if (2 + 8 * static_cast<juce::int64> (count) > static_cast<juce::int64> (length))
                findings.problem = describe (id, position) + " counts " + juce::String (count) + " entries, more than it has room for";
        }

        if (aiff && is (id, "cate"))
            findings.idsToMask.push_back (position);

        // The sample data of a file cut short runs past its end too; that is measured later, with
        // the lengths in the message. The pad byte after an odd length is often left out.
        const auto sampleData = is (id, wave ? "data" : "SSND");
        const auto chunkEnd = position + 8 + static_cast<juce::int64> (length);
        if (chunkEnd > end && ! sampleData && findings.problem.isEmpty())
            findings.problem = describe (id, position) + " runs past the end of the file";
        hasSampleData = hasSampleData || sampleData;
        position = chunkEnd + (length & 1);
    }

    // Without it the framework's AIFF reader takes the file from its first byte for samples.
    if (! hasSampleData && findings.problem.isEmpty())
        findings.problem = "its sample data is missing";
    return findings;
}
