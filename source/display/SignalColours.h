#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's two signal colours: what comes in, and what the bands make of it.
namespace SignalColours
{
    inline const juce::Colour input { 0xff4aa8ff };
    inline const juce::Colour processed { 0xffc77dff };
}
