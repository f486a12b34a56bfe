#pragma once

#include <string>
#include <vector>

// The factory presets, written the way an engineer reads them: a name, the job it is for, and
// only the settings that differ from the plug-in's defaults. Every preset file (LV2, VST3) is
// generated from this table by the plug-in's own code, and the renderer loads it by name.
//
// Plain C++ without the framework, so that hosts' tests can read the expected values too.
class FactoryPresetTable
{
public:
    struct Setting
    {
        const char* id;
        float value; // in the parameter's own units; a choice by its index
    };

    struct Preset
    {
        const char* name;
        const char* purpose;
        std::vector<Setting> settings;
    };

    static const std::vector<Preset>& presets();

    // The preset of that name, ignoring letter case; nullptr when there is none.
    static const Preset* find (const std::string& name);

    // A lower-case name with dashes, for URIs.
    static std::string slug (const Preset& preset);
};
