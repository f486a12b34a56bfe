#include "FuzzEnvironment.h"
#include "render/input/AudioInputReader.h"

#include <cstdint>
#include <cstdlib>

// Any bytes as an input file, read as the renderer reads it, from the first frame to the last:
// reading ends, in a refusal or at the end (libFuzzer's -timeout catches one that does not), and
// never yields more frames than the file announced before reading began.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The framework's AIFF reader takes a comment chunk's text for UTF-8 and asserts when it is
    // not, which AIFF does not promise (older files hold Mac Roman); the text is not used.
    FuzzEnvironment::ensure ({ "juce_String.cpp:2134" });
    AudioInputReader reader (data, size, "fuzz input");
    if (reader.refusal().isNotEmpty())
        return 0;

    static juce::AudioBuffer<float> block (AudioInputReader::maxChannels, 8192);
    juce::int64 total = 0;
    while (const auto got = reader.read (block, 0, block.getNumSamples()))
        total += got;

    const auto length = reader.getLengthInFrames();
    if (total > length || total != reader.getPosition() || (total < length && reader.refusal().isEmpty()))
        std::abort();
    return 0;
}
