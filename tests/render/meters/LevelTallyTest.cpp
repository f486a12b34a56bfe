#include "render/meters/LevelTally.h"

#include <gtest/gtest.h>

#include <limits>

TEST (LevelTally, CountsNonFiniteSamplesApartFromThePeaks)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.25f * std::sin (0.3f * static_cast<float> (i)));
        buffer.setSample (1, i, -0.5f * std::sin (0.2f * static_cast<float> (i)));
    }
    buffer.setSample (0, 40, nan);
    buffer.setSample (1, 10, -infinity);
    buffer.setSample (1, 50, infinity);

    LevelTally tally;
    tally.add (buffer, 0, 32, 1000);
    tally.add (buffer, 32, 32, 1032);

    EXPECT_EQ (tally.nonFiniteSamples, 3);
    EXPECT_EQ (tally.firstNonFiniteFrame, 1010);
    EXPECT_NEAR (tally.peak[0], 0.25f, 0.01f);
    EXPECT_NEAR (tally.peak[1], 0.5f, 0.01f);

    LevelTally clean;
    buffer.clear();
    clean.add (buffer, 0, 64, 0);
    EXPECT_EQ (clean.nonFiniteSamples, 0);
    EXPECT_EQ (clean.firstNonFiniteFrame, -1);
}
