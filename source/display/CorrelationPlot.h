#pragma once

#include "analysis/MonoVerdict.h"
#include "dsp/StereoAnalysis.h"

#include <juce_graphics/juce_graphics.h>

// A picture of a file's analysis, to be read at a glance: the short-term correlation over time
// of the whole signal and of each band, before and after processing, stretches out of phase
// shaded, each band's side share beside it, in the plug-in window's colours.
class CorrelationPlot
{
public:
    struct Input
    {
        juce::String title; // the file's name
        const StereoAnalysis::Figures* before = nullptr;
        const StereoAnalysis::Figures* after = nullptr; // when processed
        MonoVerdict verdict;                            // of the output, when there is one
    };

    static constexpr int width = 1400;

    static juce::Image draw (const Input& input);
};
