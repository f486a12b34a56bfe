#pragma once

#include "BandSplit.h"
#include "InstructionSet.h"

#include <array>
#include <cstddef>

// The band meters' sums over a run: for each signal measured and each band, the weighted
// squares of its samples, added in sample order in double precision.
namespace BandEnergy
{
    inline constexpr std::size_t numMeasured = 3;
    using Frames = std::array<const float*, numMeasured>; // one frame of bands per sample
    using Sums = std::array<std::array<double, BandSplit::numBands>, numMeasured>;

    // The sums of weights[i] * x * x over a run of `length` frames: with AVX four bands to a
    // register, otherwise two, the same sums bit for bit.
    Sums weighted (const Frames& frames, const double* weights, std::size_t length, InstructionSet set) noexcept;
}
