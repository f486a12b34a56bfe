/*
 * Checks the sum of two complex products per bin, a * c + b * d, in two ways. A plain calculation
 * in double precision shows that the values are right within a tolerance, and a byte comparison
 * with the baseline shows that the chosen instruction set rounds in the same way.
 */
#include "PerInstructionSet.h"
#include "Signals.h"
#include "dsp/SpectrumProduct.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <vector>

using SpectrumProductIn = PerInstructionSet;

// Two spectra through two kernel partitions against complex arithmetic done plainly, for
// lengths that leave every kind of remainder after the vector lanes; every copy gives the very
// same bits as the baseline's.
TEST_P (SpectrumProductIn, SumsBothProductsAsTheBaselineDoes)
{
    for (std::size_t points : { std::size_t (1), std::size_t (7), std::size_t (13), std::size_t (4096) })
    {
        SCOPED_TRACE (points);
        std::vector<std::vector<float>> operands;
        for (int seed = 0; seed < 4; ++seed)
            operands.push_back (Signals::noise (static_cast<int> (2 * points), 90 + seed));
        const SpectrumProduct::Operands given { operands[0].data(), operands[1].data(), operands[2].data(),
                                                operands[3].data() };
        // Operands hold all real parts first and then all imaginary parts, while the product
        // interleaves them. With 7 points, bin 2 is read from indices 2 and 9 and written to 4 and
        // 5.
        auto at = [points] (const std::vector<float>& split, std::size_t k) {
            return std::complex<double> (static_cast<double> (split[k]), static_cast<double> (split[points + k]));
        };

        std::vector<float> product (2 * points), baseline (2 * points);
        SpectrumProduct::twoPartitions (given, product.data(), points, set());
        for (std::size_t k = 0; k < points; ++k)
        {
            const auto expected = at (operands[0], k) * at (operands[2], k) + at (operands[1], k) * at (operands[3], k);
            ASSERT_NEAR (product[2 * k], expected.real(), 1e-6) << "bin " << k;
            ASSERT_NEAR (product[2 * k + 1], expected.imag(), 1e-6) << "bin " << k;
        }
        SpectrumProduct::twoPartitions (given, baseline.data(), points, InstructionSet::baseline);
        EXPECT_EQ (0, std::memcmp (product.data(), baseline.data(), product.size() * sizeof (float)));
    }
}

DAREDO_PER_INSTRUCTION_SET (SpectrumProductIn);
