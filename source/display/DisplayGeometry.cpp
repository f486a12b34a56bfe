/*
 * Turns a display size and a set of crossovers into the rectangles, axis and hit tests of the
 * stereo display. The constructor derives the layout from the outside in: frame, inner area,
 * scope, then the band area in what is left. The query methods read only those stored values, so
 * an object describes one size and one set of crossovers and is rebuilt when either changes.
 */
#include "DisplayGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
    // ln 1000, the width of the 20 Hz to 20 kHz axis in natural-log units.
    constexpr float axisLogSpan = 6.9077554f;

    // Half-open like the mouse rules: the left and top edges belong to the rectangle.
    bool contains (juce::Rectangle<float> r, juce::Point<float> p) noexcept
    {
        return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
    }

    template <typename Test>
    int firstBand (Test&& test) noexcept
    {
        // Searches upwards, so where fixed-width buttons of narrow bands overlap, the lower band
        // wins.
        for (int band = 0; band < BandSplit::numBands; ++band)
            if (test (band))
                return band;
        return -1;
    }
}

DisplayGeometry::DisplayGeometry (float width, float height, const BandSplit::Crossovers& crossovers)
{
    // Clamping at zero keeps a tiny display from producing negative sizes further down.
    const float frameWidth = std::max (0.0f, width - 4.0f);
    const float frameHeight = std::max (0.0f, height - 4.0f);
    frame = { 2.0f, 2.0f, frameWidth, frameHeight };

    innerWidth = std::max (0.0f, frameWidth - 20.0f);
    innerHeight = std::max (0.0f, frameHeight - 20.0f);
    // At 724 by 250 the inner area is 700 by 226, so the scope is 232 wide and 200 high, with its
    // centre at (128, 112) and a radius of 98.
    scopeWidth = std::min (innerWidth, innerHeight + 6.0f);
    scopeHeight = std::max (0.0f, innerHeight - 26.0f);
    centre = { 12.0f + scopeWidth / 2.0f, 12.0f + scopeHeight / 2.0f };
    radius = std::min (scopeWidth, scopeHeight) / 2.0f - 2.0f;

    // The gap shrinks before the band width can go negative. At 724 by 250 the bands start at 258
    // and are 454 wide.
    const float gap = std::min (innerWidth - scopeWidth, 14.0f);
    bandLeft = 12.0f + scopeWidth + gap;
    bandWidth = innerWidth - scopeWidth - gap;

    plotHeight = std::max (0.0f, std::max (0.0f, innerHeight - 14.0f) - 4.0f);
    plotBottom = plotTop + plotHeight;

    const auto spaced = BandSplit::spacedCrossovers (crossovers);
    // The outer edges are fixed at the ends of the axis; the spaced crossovers fill the slots
    // between them.
    edges.front() = lowestFrequency;
    std::copy (spaced.begin(), spaced.end(), edges.begin() + 1);
    edges.back() = highestFrequency;
}

float DisplayGeometry::xOf (float frequency) const noexcept
{
    return bandLeft + std::log (frequency / lowestFrequency) * bandWidth / axisLogSpan;
}

float DisplayGeometry::frequencyAt (float x) const noexcept
{
    // A display squeezed to nothing has no axis; the low end is the only sensible answer.
    if (bandWidth <= 0.0f)
        return lowestFrequency;
    // Positions outside the band area extrapolate beyond the axis, as nothing is clamped here.
    // Halfway across gives 20 * sqrt (1000), about 632 Hz.
    return lowestFrequency * std::pow (1000.0f, (x - bandLeft) / bandWidth);
}

float DisplayGeometry::bandCentre (int band) const noexcept
{
    const auto b = static_cast<size_t> (band);
    // The midpoint in pixels, which on this axis is the geometric mean: 20 to 200 Hz centres at
    // about 63 Hz.
    return (xOf (edges[b]) + xOf (edges[b + 1])) / 2.0f;
}

juce::Rectangle<float> DisplayGeometry::soloButton (int band) const noexcept
{
    return { bandCentre (band) - 24.0f, 37.0f, 22.0f, 15.0f };
}

juce::Rectangle<float> DisplayGeometry::bypassButton (int band) const noexcept
{
    return { bandCentre (band) + 2.0f, 37.0f, 22.0f, 15.0f };
}

bool DisplayGeometry::inPlotRows (juce::Point<float> p) const noexcept
{
    return plotTop <= p.y && p.y < plotBottom;
}

bool DisplayGeometry::inBandArea (juce::Point<float> p) const noexcept
{
    return bandLeft <= p.x && p.x < bandLeft + bandWidth && inPlotRows (p);
}

bool DisplayGeometry::inWidenedBandArea (juce::Point<float> p) const noexcept
{
    return bandLeft - 4.0f <= p.x && p.x < bandLeft - 4.0f + std::max (0.0f, bandWidth + 8.0f) && inPlotRows (p);
}

int DisplayGeometry::crossoverAt (juce::Point<float> p) const noexcept
{
    for (size_t k = 0; k < BandSplit::numCrossovers; ++k)
        if (std::abs (p.x - xOf (edges[k + 1])) < 5.0f)
            return static_cast<int> (k);
    return -1;
}

int DisplayGeometry::bandAt (juce::Point<float> p) const noexcept
{
    return firstBand ([&] (int band) {
        const auto b = static_cast<size_t> (band);
        // Half-open, so a point on a shared edge belongs to the upper band alone.
        return xOf (edges[b]) <= p.x && p.x < xOf (edges[b + 1]);
    });
}

int DisplayGeometry::soloButtonAt (juce::Point<float> p) const noexcept
{
    return firstBand ([&] (int band) { return contains (soloButton (band), p); });
}

int DisplayGeometry::bypassButtonAt (juce::Point<float> p) const noexcept
{
    return firstBand ([&] (int band) { return contains (bypassButton (band), p); });
}
