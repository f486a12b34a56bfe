#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

#include "dsp/BandSplit.h"

// Where everything of the stereo display lies for one size and one set of crossovers.
// Painting and mouse handling both build one of these, so a handle is always grabbed
// exactly where it is drawn.
struct DisplayGeometry
{
    static constexpr float plotTop = 16.0f;
    static constexpr float lowestFrequency = 20.0f;
    static constexpr float highestFrequency = 20000.0f;

    // The crossovers as set; they are shown spaced as the filters use them.
    DisplayGeometry (float width, float height, const BandSplit::Crossovers& crossovers);

    juce::Rectangle<float> frame;
    // Inner area at (12, 12): iw = max(0, frame width - 20), ih = max(0, frame height - 20).
    float innerWidth = 0, innerHeight = 0;
    // Vectorscope area at (12, 12): sw = min(iw, ih + 6), sh = max(0, ih - 26).
    float scopeWidth = 0, scopeHeight = 0;
    juce::Point<float> centre; // vectorscope centre: (12 + sw / 2, 12 + sh / 2)
    float radius = 0;          // vectorscope radius: min(sw, sh) / 2 - 2
    // Band area, after a gap g = min(iw - sw, 14): bx = 12 + sw + g, bw2 = iw - sw - g.
    float bandLeft = 0, bandWidth = 0;
    // Plot rows from plotTop: ph = max(0, max(0, ih - 14) - 4), yB = plotTop + ph.
    float plotHeight = 0, plotBottom = 0;
    std::array<float, BandSplit::numBands + 1> edges {}; // band i spans edges[i] to edges[i + 1]

    // Position of a frequency on the logarithmic axis, and its inverse.
    float xOf (float frequency) const noexcept;
    float frequencyAt (float x) const noexcept;

    float bandCentre (int band) const noexcept;
    juce::Rectangle<float> soloButton (int band) const noexcept;
    juce::Rectangle<float> bypassButton (int band) const noexcept;

    bool inPlotRows (juce::Point<float> p) const noexcept;
    bool inBandArea (juce::Point<float> p) const noexcept;
    // The band area with 4 pixels more on either side, so handles at the ends stay grabbable.
    bool inWidenedBandArea (juce::Point<float> p) const noexcept;

    // Each returns the lowest-numbered match, or -1.
    int crossoverAt (juce::Point<float> p) const noexcept;
    int bandAt (juce::Point<float> p) const noexcept;
    int soloButtonAt (juce::Point<float> p) const noexcept;
    int bypassButtonAt (juce::Point<float> p) const noexcept;
};
