#pragma once

#include "BandSplit.h"
#include "LinkwitzRileyLanes.h"

#include <array>

// Four-band split by fourth-order Linkwitz-Riley filters: no latency, and the bands of a
// signal add up to that signal through the all-passes of the three crossovers in series.
class MinimumPhaseSplitter
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    // Resets each filter whose state has become infinite or NaN; done after every run.
    void clearIfNotFinite() noexcept;

    // Moves the cut-offs at once; the filter state carries on.
    void setCrossovers (const BandSplit::Crossovers& frequencies) noexcept;

    void process (const BandSplit::Inputs& in, BandSplit::Bands& out) noexcept;

    // A run of samples of the three signals; each signal's bands come out as four floats per
    // sample (band 0 to 3), in 16-byte aligned frames.
    void process (const std::array<const float*, BandSplit::numSignals>& in, int numSamples,
                  const std::array<float*, BandSplit::numSignals>& frames) noexcept;

    // One lane per signal: mid, side and synthetic side never share state, and run together.
    LinkwitzRileyLanes xoverLow, xoverMid, xoverHigh, allpassLow, allpassHigh;

private:
    using Lanes = LinkwitzRileyLanes::Lanes;
    static constexpr int maxRun = 128;
    void splitFirstStage (const std::array<const float*, BandSplit::numSignals>& in, int length) noexcept;
    void splitSecondStage (int length, const std::array<float*, BandSplit::numSignals>& frames) noexcept;
    std::array<Lanes, maxRun> lowBranch, highBranch; // between the stages
};
