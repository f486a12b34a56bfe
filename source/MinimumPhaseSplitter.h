#pragma once

#include <juce_dsp/juce_dsp.h>

#include "BandSplit.h"

// Four-band split by fourth-order Linkwitz-Riley filters: no latency, and the bands of a
// signal add up to that signal through the all-passes of the three crossovers in series.
class MinimumPhaseSplitter
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Moves the cut-offs at once; the filter state carries on.
    void setCrossovers (const BandSplit::Crossovers& frequencies) noexcept;

    void process (const BandSplit::Inputs& in, BandSplit::Bands& out) noexcept;

    // One filter channel per signal: mid, side and synthetic side never share state.
    juce::dsp::LinkwitzRileyFilter<float> xoverLow, xoverMid, xoverHigh, allpassLow, allpassHigh;
};
