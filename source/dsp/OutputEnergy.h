#pragma once

#include "InstructionSet.h"

#include <cstddef>

// The correlation meter's sums over a run of the output: the weighted products left x right,
// left x left and right x right, in double precision. The lanes sum apart until the run's end,
// so the sums round a little differently from one sum in sample order, which a meter never
// shows.
namespace OutputEnergy
{
    struct Sums
    {
        double leftRight = 0.0, leftLeft = 0.0, rightRight = 0.0;
    };

    // With AVX four samples to a register, otherwise two.
    Sums weighted (const float* left, const float* right, const double* weights, std::size_t length, InstructionSet set) noexcept;
}
