#pragma once

#include <juce_core/juce_core.h>

namespace qv
{
    // One entry of an editor's slot list, read into its parts.
    //   "#Title"            section header
    //   "!id"               power button in the header
    //   "_"                 empty cell
    //   "*Text:id,id"       button that resets the listed parameters
    //   "[", "]"            open / close a bracket group around parameter slots
    //   "=", "~", "|", "?"  one marker: combo box, inverted or three-state button, fader, dormant knob
    //   "id>status"         knob whose status parameter is shown on a button below it
    struct Slot
    {
        enum class Kind
        {
            section,
            power,
            spacer,
            reset,
            parameter
        };

        Kind kind = Kind::parameter;
        juce::String text;        // section title or reset button text
        juce::StringArray resets; // ids a reset button restores, untrimmed
        juce::String paramId;     // parameter and power slots
        juce::String statusId;    // empty without a status link
        juce::juce_wchar marker = 0;
        bool opensGroup = false;
        bool closesGroup = false;

        static Slot parse (const juce::String& slot);

        // Section and power slots take no grid cell; every other slot does.
        static bool takesCell (const juce::String& slot);
    };
}
