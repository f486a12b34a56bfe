#pragma once

#include "AlignedBandSplit.h"
#include "BandSplit.h"

#include <array>

// A stereo stream as the analysis measures it: mid and side, made as the chain makes them, and
// the plug-in's four bands of each, cut by the aligned split. The stream runs through in runs
// fixed by its position alone, so that what comes out does not depend on the blocks it came in.
class MidSideBandStream
{
public:
    // Gets the stream's runs in order: each run's mid and side as soon as it is complete, its
    // bands once the split has them (later by the split's latency).
    struct Sink
    {
        virtual ~Sink() = default;
        virtual void whole (const float* mid, const float* side, int count) = 0;
        virtual void bands (const AlignedBandSplit::Frames& frames) = 0;
    };

    // Starts a new stream; the crossovers as set.
    void prepare (double sampleRate, const BandSplit::Crossovers& crossovers, bool linearPhase);
    // Moves the crossovers for the samples added from now on, as the chain's own split follows them.
    void setCrossovers (const BandSplit::Crossovers& crossovers) noexcept;

    bool linearPhase() const noexcept { return linear; }
    const BandSplit::Crossovers& effectiveCrossovers() const noexcept { return split.effectiveCrossovers(); }

    // Non-finite samples count as silence, as in the chain.
    void add (const float* left, const float* right, int numFrames, Sink& sink);

    // Each channel's largest magnitude since the last call.
    std::array<float, 2> takePeak() noexcept;

    // The stream has ended: the run under way, then every band still owed.
    void finish (Sink& sink);

private:
    void runBuffered (Sink& sink);

    AlignedBandSplit split;
    bool linear = true;
    std::array<float, 2> peak {};

    // The run being gathered, as mid and side.
    alignas (16) std::array<float, AlignedBandSplit::maxRun> mid {}, side {};
    int buffered = 0;
};
