#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qv
{
    // The outline drawn around a bracket group of grid cells, in editor coordinates.
    // Cell positions are relative to the grid; the last cell is taken as sitting in the first one's row.
    struct GroupOutline
    {
        int firstX = 0, firstY = 0, firstHeight = 0; // the group's first cell
        int lastX = 0;                               // the group's last cell
        bool knobWithSwitches = false;               // a knob followed only by buttons

        juce::Path path() const;
    };
}
