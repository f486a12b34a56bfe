#include "OutputEnergy.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Every variant gives the weighted sums in sample order, to the rounding of their lanes' order,
// for run lengths that leave every remainder after the lanes; a square beyond the float range
// is measured, not lost.
TEST (OutputEnergy, EveryVariantGivesTheWeightedSumsOfTheRun)
{
    constexpr size_t maxLength = 128;
    auto left = Signals::noise (static_cast<int> (maxLength), 3, 0.9f);
    const auto right = Signals::noise (static_cast<int> (maxLength), 4, 0.9f);
    left[21] = 3.0e38f;
    std::vector<double> weights (maxLength);
    for (size_t i = 0; i < maxLength; ++i)
        weights[i] = std::pow (0.9993, static_cast<double> (maxLength - 1 - i));

    for (size_t length : { size_t (0), size_t (1), size_t (7), size_t (22), maxLength })
    {
        SCOPED_TRACE (length);
        OutputEnergy::Sums expected;
        for (size_t i = 0; i < length; ++i)
        {
            const auto l = static_cast<double> (left[i]), r = static_cast<double> (right[i]);
            expected.leftRight += weights[i] * (l * r);
            expected.leftLeft += weights[i] * (l * l);
            expected.rightRight += weights[i] * (r * r);
        }
        std::vector<OutputEnergy::Sums> variants { OutputEnergy::weighted (left.data(), right.data(), weights.data(), length) };
#if DAREDO_HAS_AVX_PATHS
        if (CpuFeatures::hasAvx())
            variants.push_back (OutputEnergy::weightedAvx (left.data(), right.data(), weights.data(), length));
#endif
        for (const auto& sums : variants)
        {
            // The lanes' order rounds each sum a few units in the last place of the largest.
            const double scale = expected.leftLeft + expected.rightRight;
            EXPECT_NEAR (sums.leftRight, expected.leftRight, 1e-14 * scale);
            EXPECT_NEAR (sums.leftLeft, expected.leftLeft, 1e-14 * scale);
            EXPECT_NEAR (sums.rightRight, expected.rightRight, 1e-14 * scale);
        }
    }
}
