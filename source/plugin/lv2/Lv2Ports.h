#pragma once

#include "plugin/ParameterTable.h"

#include <cstdint>

// The LV2 plug-in's ports by index, as its description lists them and its code connects them:
// the stereo audio, the host's transport, the reported latency, the host's own bypass and
// freewheeling, then one control input per parameter, in the parameter table's order, with the
// parameter's ID as its symbol.
namespace Lv2Ports
{
    enum : uint32_t
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight,
        control, // atom sequence: time:Position
        latency,
        enabled,
        freeWheeling,
        firstParameter
    };

    inline constexpr uint32_t count = firstParameter + static_cast<uint32_t> (ParameterTable::size);

    constexpr uint32_t forParameter (std::size_t row) noexcept { return firstParameter + static_cast<uint32_t> (row); }
    constexpr bool isParameter (uint32_t port) noexcept { return port >= firstParameter && port < count; }
    constexpr std::size_t parameterOf (uint32_t port) noexcept { return port - firstParameter; }

    // The plug-in's URI gains these for its window and its saved state.
    inline constexpr const char* uiSuffix = ":UI";
    inline constexpr const char* stateSuffix = ":state";
    // Where the framework's own LV2 wrapper, used by earlier versions, kept the state, as the
    // framework's base-64 text of the same blob.
    inline constexpr const char* legacyStateSuffix = ":StateString";
}
