#pragma once

#include <juce_graphics/juce_graphics.h>

// The maker's editor colours, shared by every editor surface.
namespace qv
{
    inline const juce::Colour kBg { 0xff10131c };    // window background
    inline const juce::Colour kPanel { 0xff181d2a }; // panels, buttons, combo boxes
    inline const juce::Colour kCyan { 0xff19f0d8 };  // accent: values, titles, arcs
    inline const juce::Colour kCream { 0xfff7ecd2 }; // text
    inline const juce::Colour kBlue { 0xff3d8bff };  // lit buttons
}
