#pragma once

#include "InstructionSet.h"

#include <cstddef>

// The heart of a partitioned convolution: the spectra of the two newest windows, each times
// its partition of a kernel, summed. Spectra and kernel partitions are `points` real parts
// followed by `points` imaginary parts, which vectorise; the product is interleaved, as the
// inverse transform takes it.
namespace SpectrumProduct
{
    struct Operands
    {
        const float* newest;
        const float* previous;
        const float* firstPartition;
        const float* secondPartition;
    };

    // With AVX eight lanes to a register, otherwise four: the same values, bit for bit.
    void twoPartitions (const Operands& operands, float* product, std::size_t points, InstructionSet set) noexcept;
}
