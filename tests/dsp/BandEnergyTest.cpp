#include "PerInstructionSet.h"
#include "Signals.h"
#include "dsp/BandEnergy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The sums as the meters define them: weight times square, in double, in sample order.
    BandEnergy::Sums inOrder (const BandEnergy::Frames& frames, const double* weights, size_t length)
    {
        BandEnergy::Sums sums {};
        for (size_t signal = 0; signal < BandEnergy::numMeasured; ++signal)
            for (size_t i = 0; i < length; ++i)
                for (size_t b = 0; b < BandSplit::numBands; ++b)
                {
                    const auto x = static_cast<double> (frames[signal][BandSplit::numBands * i + b]);
                    sums[signal][b] += weights[i] * (x * x);
                }
        return sums;
    }
}

using BandEnergyIn = PerInstructionSet;

// Every copy adds the same products in the same order, so the meters read the same on any CPU.
TEST_P (BandEnergyIn, GivesTheSumsInSampleOrderBitForBit)
{
    constexpr size_t maxLength = 128;
    std::array<Signals::Signal, BandEnergy::numMeasured> signals;
    for (size_t signal = 0; signal < signals.size(); ++signal)
        signals[signal] = Signals::noise (static_cast<int> (BandSplit::numBands * maxLength), static_cast<int> (signal) + 5, 0.9f);
    signals[1][17] = 3.0e38f; // squares beyond the float range stay finite in double
    const BandEnergy::Frames frames { signals[0].data(), signals[1].data(), signals[2].data() };
    std::vector<double> weights (maxLength);
    for (size_t i = 0; i < maxLength; ++i)
        weights[i] = std::pow (0.9993, static_cast<double> (maxLength - 1 - i));

    for (size_t length : { size_t (0), size_t (1), size_t (7), maxLength })
    {
        SCOPED_TRACE (length);
        const auto expected = inOrder (frames, weights.data(), length);
        const auto sums = BandEnergy::weighted (frames, weights.data(), length, set());
        EXPECT_EQ (0, std::memcmp (&expected, &sums, sizeof expected));
    }
    EXPECT_GT (inOrder (frames, weights.data(), maxLength)[1][1], 1e76) << "the huge sample was measured";
}

DAREDO_PER_INSTRUCTION_SET (BandEnergyIn);
