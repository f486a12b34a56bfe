#pragma once

#include "analysis/MonoVerdict.h"
#include "dsp/StereoAnalysis.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

// A picture of a signal's mono analysis over time, to be read at a glance: the short-term
// correlation of the whole signal and of each band, before and after processing, stretches out
// of phase shaded, the threshold drawn, each band's figures beside it, in the plug-in window's
// colours. One drawing in two sizes: a file's plot as the renderer writes it, and the history
// view inside the plug-in window.
class CorrelationPlot
{
public:
    struct Input
    {
        juce::String title; // the file's name, or the view's
        const StereoAnalysis::Figures* before = nullptr;
        const StereoAnalysis::Figures* after = nullptr; // when processed
        MonoVerdict verdict;                            // of the output, when there is one
    };

    enum class Size
    {
        report, // a picture of its own, `width` wide
        window  // the window's display area
    };

    static constexpr int width = 1400;
    static constexpr int numRows = 1 + StereoAnalysis::numBands;

    // Where things are: the header, each row's panel and plot, and the time they span.
    struct Geometry
    {
        juce::Rectangle<float> header;
        std::array<juce::Rectangle<float>, numRows> panels, plots;
        float axisTop = 0.0f;
        double start = 0.0, end = 0.0;

        float xOf (int row, double seconds) const noexcept;
        float yOf (int row, double correlation) const noexcept;
        double timeAt (int row, float x) const noexcept;
        double correlationAt (int row, float y) const noexcept;
        // The row whose plot holds the point, if any.
        std::optional<int> rowAt (juce::Point<float> point) const noexcept;
    };

    static Geometry geometry (const Input& input, Size size, juce::Rectangle<float> area);

    // The renderer's picture of a file.
    static juce::Image draw (const Input& input);

    // Draws into `area`. `headerRightReserved` leaves that much of the header's right end free for
    // the caller's own controls.
    static void paint (juce::Graphics& g, const Input& input, Size size, juce::Rectangle<float> area, float headerRightReserved = 0.0f);

    // The report picture's height for its rows.
    static int reportHeight();
};
