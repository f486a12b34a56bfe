#pragma once

#include "BandSplit.h"
#include "InstructionSet.h"
#include "LinkwitzRileyLanes.h"

#include <array>

// The minimum-phase split's two stages for CPUs with AVX. Each stage has two filters that take
// the same kind of step on different signals, so one eight-lane register carries both: the
// all-passes of the first stage, the low and high crossovers of the second. Every lane does
// the arithmetic of the four-lane filter in the same order, without fused multiply-adds, so the
// samples are bit for bit those of the portable stages. Only for CPUs that run InstructionSet::avx.
#if DAREDO_HAS_AVX_PATHS

namespace MinimumPhaseAvx
{
    using Lanes = LinkwitzRileyLanes::Lanes;
    using Inputs = std::array<const float*, BandSplit::numSignals>;
    using Frames = std::array<float*, BandSplit::numSignals>;

    // The mid crossover, then each branch through the all-pass of the other branch's split.
    void splitFirstStage (LinkwitzRileyLanes& mid, LinkwitzRileyLanes& lowBranchAllpass, LinkwitzRileyLanes& highBranchAllpass,
                          const Inputs& in, int length, Lanes* lowBranch, Lanes* highBranch) noexcept;

    // The low and high crossovers, and the bands out as one frame per sample and signal.
    void splitSecondStage (LinkwitzRileyLanes& low, LinkwitzRileyLanes& high, const Lanes* lowBranch, const Lanes* highBranch,
                           int length, const Frames& frames) noexcept;
}
#endif
