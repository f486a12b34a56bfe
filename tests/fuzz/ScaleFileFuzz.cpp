#include "FuzzEnvironment.h"
#include "qv/ScaledEditor.h"

#include <cstdint>
#include <cstdlib>

// Any bytes in the scale file: reading it never crashes and always gives one of the three scales.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::ensure();
    // A scale file of the run's own, never a user's. Kept for the whole run: libFuzzer ends the
    // process with exit().
    static const auto* scaleFile = new juce::TemporaryFile ("window-size.txt");
    static const auto file = scaleFile->getFile();

    if (! file.replaceWithData (data, size))
        std::abort();
    const float scale = qv::readUiScale (file);
    if (scale != 1.0f && scale != 0.85f && scale != 0.75f)
        std::abort();
    return 0;
}
