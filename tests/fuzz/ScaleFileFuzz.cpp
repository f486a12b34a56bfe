#include "FuzzEnvironment.h"
#include "qv/ScaledEditor.h"

#include <cstdint>
#include <cstdlib>

// Any bytes in the scale file: reading it never crashes and always gives one of the three scales.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::ensure();
    static const auto file = qv::uiScaleFile();
    static const bool folderMade = file.getParentDirectory().createDirectory().wasOk();
    (void) folderMade;

    if (! file.replaceWithData (data, size))
        std::abort();
    const float scale = qv::readUiScale (file);
    if (scale != 1.0f && scale != 0.85f && scale != 0.75f)
        std::abort();
    return 0;
}
