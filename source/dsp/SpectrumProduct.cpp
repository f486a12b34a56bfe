/*
 * Multiplies two pairs of complex spectra bin by bin and writes their sum, picking the AVX or the
 * baseline build of one shared loop at run time. The caller provides room for twice `points`
 * floats in the product and passes an instruction set the processor supports.
 */
#include "SpectrumProduct.h"

namespace
{
    // Compiled once for the baseline and once inside the AVX function: the same operations in
    // the same order (no fused multiply-add), so both give the same values.
    DAREDO_ALWAYS_INLINE inline void accumulate (const SpectrumProduct::Operands& operands, float* product, std::size_t points) noexcept
    {
        // The product must not overlap any operand: __restrict lets the compiler reorder reads and
        // writes on that promise.
        const float* __restrict x0 = operands.newest;
        const float* __restrict x1 = operands.previous;
        const float* __restrict g0 = operands.firstPartition;
        const float* __restrict g1 = operands.secondPartition;
        float* __restrict y = product;
        DAREDO_INDEPENDENT_ITERATIONS
        for (std::size_t k = 0; k < points; ++k)
        {
            // Imaginary parts lie `points` further on: with 512 points, bin 3 has its real part at
            // 3 and its imaginary part at 515.
            const std::size_t i = points + k;
            y[2 * k] = x0[k] * g0[k] - x0[i] * g0[i] + x1[k] * g1[k] - x1[i] * g1[i];
            y[2 * k + 1] = x0[k] * g0[i] + x0[i] * g0[k] + x1[k] * g1[i] + x1[i] * g1[k];
        }
    }

    void twoPartitionsBaseline (const SpectrumProduct::Operands& operands, float* product, std::size_t points) noexcept
    {
        accumulate (operands, product, points);
    }

#if DAREDO_HAS_AVX_PATHS
    DAREDO_AVX_FUNCTION void twoPartitionsAvx (const SpectrumProduct::Operands& operands, float* product, std::size_t points) noexcept
    {
        accumulate (operands, product, points);
    }
#endif
}

namespace SpectrumProduct
{
    void twoPartitions (const Operands& operands, float* product, std::size_t points, InstructionSet set) noexcept
    {
#if DAREDO_HAS_AVX_PATHS
        // Compared by order, so a set ranked above AVX takes this path too.
        if (set >= InstructionSet::avx)
        {
            twoPartitionsAvx (operands, product, points);
            return;
        }
#else
        (void) set;
#endif
        twoPartitionsBaseline (operands, product, points);
    }
}
