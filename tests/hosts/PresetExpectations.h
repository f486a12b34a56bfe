#pragma once

#include "ExpectedParameters.h"
#include "FactoryPresetTable.h"

#include <cstdlib>
#include <map>
#include <string>

// What a factory preset must leave in the plug-in: the table's settings, and every parameter
// the table leaves out at its default.
inline std::map<std::string, float> expectedPresetValues (const FactoryPresetTable::Preset& preset)
{
    std::map<std::string, float> values;
    for (const auto& parameter : expectedParameters)
    {
        char* end = nullptr;
        const auto number = std::strtof (parameter.defaultText, &end);
        values[parameter.id] = end == parameter.defaultText ? 0.0f : number; // a choice defaults to its first
    }
    for (const auto& setting : preset.settings)
        values[setting.id] = setting.value;
    return values;
}
