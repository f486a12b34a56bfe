#pragma once

#include "BandSplit.h"
#include "LinearPhaseSplitter.h"
#include "MinimumPhaseSplitter.h"

#include <array>
#include <cstdint>

// The plug-in's band split of mid and side, in either phase mode, with the linear split's
// latency taken out: the bands handed back line up with the samples fed, frame for frame, so
// that a band's measurements fall in the same moments as the whole signal's.
//
// The synthetic side the chain splits as well has no place here: the linear split is the
// analysis's kind (see LinearPhaseSplitter::Use), the minimum-phase split carries it as
// silence at no extra cost. Not for the audio thread: a linear split's first design on a
// thread sets its scratch aside.
class AlignedBandSplit
{
public:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr int maxRun = LinearPhaseSplitter::maxRun;

    // Sizes the splitter of the chosen mode for the rate; the crossovers as set, the spacing and
    // sample-rate rule applies inside.
    void prepare (double sampleRate, const BandSplit::Crossovers& crossovers, bool linearPhase);

    // Moves the crossovers from the next run on; the chain's own split follows a moved
    // crossover the same way.
    void setCrossovers (const BandSplit::Crossovers& crossovers) noexcept;

    // The crossovers the split uses.
    const BandSplit::Crossovers& effectiveCrossovers() const noexcept { return crossovers; }
    int latency() const noexcept { return delay; }

    // The longest run the next call may take (a linear-phase run stays inside a hop).
    int nextRunLimit() const noexcept;

    // Bands as four floats per sample, band 0 to 3; valid until the next call.
    struct Frames
    {
        const float* mid = nullptr;
        const float* side = nullptr;
        int count = 0;
    };

    // A run of mid and side, at most nextRunLimit() samples. Gives back the bands of the
    // samples whose bands are complete: while the latency fills, fewer than were fed, or none.
    Frames process (const float* mid, const float* side, int numSamples) noexcept;

    // Once the signal has ended: runs silence through and gives back the next bands still owed
    // for the samples fed; a count of 0 once all of them are out.
    Frames drain() noexcept;

private:
    Frames split (const float* mid, const float* side, int numSamples) noexcept;

    double rate = 0.0;
    bool linear = true;
    int delay = 0;
    BandSplit::Crossovers crossovers {};
    LinearPhaseSplitter linearSplit;
    MinimumPhaseSplitter minimumSplit;

    // Samples fed, band frames out of the splitter, and band frames given back.
    std::int64_t fed = 0, splitOut = 0, givenBack = 0;

    alignas (16) std::array<float, maxRun> silence {};
    alignas (16) std::array<std::array<float, numBands * maxRun>, BandSplit::numSignals> minimumFrames {};
};
