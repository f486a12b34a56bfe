#pragma once

#include "BandSplit.h"
#include "InstructionSet.h"
#include "LinkwitzRileyLanes.h"

#include <array>

// Four-band split by fourth-order Linkwitz-Riley filters: no latency, and the bands of a
// signal add up to that signal through the all-passes of the three crossovers in series.
class MinimumPhaseSplitter
{
public:
    // Also picks the instructions to run on (InstructionSets::chosen()): with AVX, pairs of
    // filters run side by side in eight-lane registers, otherwise in the four-lane registers every
    // CPU of the build's architecture has. Both give the same samples, bit for bit.
    void prepare (double sampleRate);
    void reset() noexcept;
    // Resets each filter whose state has become infinite or NaN; done after every run.
    void clearIfNotFinite() noexcept;

    // Moves the cut-offs at once; the filter state carries on. The same crossovers again
    // (as with almost every block) leave the filters alone.
    void setCrossovers (const BandSplit::Crossovers& frequencies) noexcept;

    // A run of samples of the three signals; each signal's bands come out as four floats per
    // sample (band 0 to 3), in 16-byte aligned frames.
    void process (const std::array<const float*, BandSplit::numSignals>& in, int numSamples,
                  const std::array<float*, BandSplit::numSignals>& frames) noexcept;

    // The instructions the filters run on, as chosen by the last prepare.
    InstructionSet instructions() const noexcept { return instructionSet; }

    // The five filters, for inspection.
    const LinkwitzRileyLanes& lowCrossover() const noexcept { return xoverLow; }
    const LinkwitzRileyLanes& midCrossover() const noexcept { return xoverMid; }
    const LinkwitzRileyLanes& highCrossover() const noexcept { return xoverHigh; }
    const LinkwitzRileyLanes& lowAllpass() const noexcept { return allpassLow; }
    const LinkwitzRileyLanes& highAllpass() const noexcept { return allpassHigh; }

private:
    // One lane per signal: mid, side and synthetic side never share state, and run together.
    LinkwitzRileyLanes xoverLow, xoverMid, xoverHigh, allpassLow, allpassHigh;
    BandSplit::Crossovers applied {}; // none after prepare, so the first call always sets them
    InstructionSet instructionSet = InstructionSet::baseline;

    using Lanes = LinkwitzRileyLanes::Lanes;
    static constexpr int maxRun = 128;
    void splitFirstStage (const std::array<const float*, BandSplit::numSignals>& in, int length) noexcept;
    void splitSecondStage (int length, const std::array<float*, BandSplit::numSignals>& frames) noexcept;
    static void storeFrames (const std::array<Lanes, BandSplit::numBands>& bands,
                             const std::array<float*, BandSplit::numSignals>& frames, size_t at) noexcept;
    std::array<Lanes, maxRun> lowBranch, highBranch; // between the stages
};
