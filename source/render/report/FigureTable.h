#pragma once

#include "analysis/AnalysisReport.h"

#include <juce_core/juce_core.h>

// The analysis of one or two signals (input and output, before and after) as text for a
// terminal: one row per band and the whole signal, a pair of columns per figure, then the
// levels. Undefined figures show as a dash.
class FigureTable
{
public:
    struct Column
    {
        const AnalysisReport::Measures* measures = nullptr;
        juce::String name; // "in", "out", "before", "after"; may be empty with a single column
    };

    // `second` may lack its measures: one column per figure then.
    static juce::String describe (const Column& first, const Column& second);
};
