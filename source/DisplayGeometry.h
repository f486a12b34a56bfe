#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything of the stereo display lies for one size and one set of crossovers.
// Painting and mouse handling both build one of these, so a handle is always grabbed
// exactly where it is drawn.
struct DisplayGeometry
{
    static constexpr int numBands = 4;
    static constexpr float plotTop = 16.0f;
    static constexpr float lowestFrequency = 20.0f;
    static constexpr float highestFrequency = 20000.0f;
    // Neighbouring crossovers are shown at least this factor apart, as the filters use them.
    static constexpr float minimumSpacing = 1.5f;

    DisplayGeometry (float width, float height, const std::array<float, 3>& crossovers);

    juce::Rectangle<float> frame;
    float iw = 0, ih = 0;                     // inner area, at (12, 12)
    float sw = 0, sh = 0;                     // vectorscope area, at (12, 12)
    juce::Point<float> centre;                // vectorscope centre
    float radius = 0;                         // vectorscope radius
    float bx = 0, bw2 = 0;                    // band area: left edge and width
    float ph = 0, yB = 0;                     // plot height and bottom
    std::array<float, numBands + 1> edges {}; // band i spans edges[i] to edges[i + 1]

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
