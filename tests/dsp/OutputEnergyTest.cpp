#include "PerInstructionSet.h"
#include "Signals.h"
#include "dsp/OutputEnergy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using OutputEnergyIn = PerInstructionSet;

// Every copy gives the weighted sums in sample order, to the rounding of its lanes' order, for
// run lengths that leave every remainder after the lanes; a square beyond the float range is
// measured, not lost, and does not hide an error in the other sums.
TEST_P (OutputEnergyIn, GivesTheWeightedSumsOfTheRun)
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
        // Each sum in sample order, and the sum of its terms' magnitudes: adding the same terms
        // in another order moves a sum by a few units in the last place of that, no more.
        OutputEnergy::Sums expected, magnitude;
        for (size_t i = 0; i < length; ++i)
        {
            const auto l = static_cast<double> (left[i]), r = static_cast<double> (right[i]);
            expected.leftRight += weights[i] * (l * r);
            expected.leftLeft += weights[i] * (l * l);
            expected.rightRight += weights[i] * (r * r);
            magnitude.leftRight += std::abs (weights[i] * (l * r));
        }
        magnitude.leftLeft = expected.leftLeft;
        magnitude.rightRight = expected.rightRight;

        const auto sums = OutputEnergy::weighted (left.data(), right.data(), weights.data(), length, set());
        constexpr double ulps = 1e-14;
        EXPECT_NEAR (sums.leftRight, expected.leftRight, ulps * magnitude.leftRight);
        EXPECT_NEAR (sums.leftLeft, expected.leftLeft, ulps * magnitude.leftLeft);
        EXPECT_NEAR (sums.rightRight, expected.rightRight, ulps * magnitude.rightRight);
    }
}

DAREDO_PER_INSTRUCTION_SET (OutputEnergyIn);
