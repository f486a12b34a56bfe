#pragma once

#include "BandSplit.h"
#include "LinkwitzRileyLanes.h"

#include <array>

// The minimum-phase split's two stages for CPUs with AVX. Each stage has two filters that take
// the same kind of step on different signals, so one eight-lane register carries both: the
// all-passes of the first stage, the low and high crossovers of the second. Every lane does
// the arithmetic of the four-lane filter in the same order, without fused multiply-adds, so the
// samples are bit for bit those of the portable stages.
//
// Only these functions are compiled for AVX, and the build's baseline stays as it is, so the
// plug-in loads on any CPU of its architecture; the caller asks supported() first.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define DAREDO_HAS_AVX_STAGES 1

namespace MinimumPhaseAvx
{
    using Lanes = LinkwitzRileyLanes::Lanes;
    using Inputs = std::array<const float*, BandSplit::numSignals>;
    using Frames = std::array<float*, BandSplit::numSignals>;

    // Whether this CPU, and the operating system, run AVX instructions.
    bool supported() noexcept;

    // The mid crossover, then each branch through the all-pass of the other branch's split.
    void splitFirstStage (LinkwitzRileyLanes& mid, LinkwitzRileyLanes& lowBranchAllpass, LinkwitzRileyLanes& highBranchAllpass,
                          const Inputs& in, int length, Lanes* lowBranch, Lanes* highBranch) noexcept;

    // The low and high crossovers, and the bands out as one frame per sample and signal.
    void splitSecondStage (LinkwitzRileyLanes& low, LinkwitzRileyLanes& high, const Lanes* lowBranch, const Lanes* highBranch,
                           int length, const Frames& frames) noexcept;
}
#else
#define DAREDO_HAS_AVX_STAGES 0
#endif
