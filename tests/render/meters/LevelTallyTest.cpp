#include "render/meters/LevelTally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    // Exactly the largest finite magnitude, whether or not the run it lies in holds a
    // sample that is not finite (the first half of the right channel does, the left's does not).
    for (int channel = 0; channel < 2; ++channel)
    {
        float expected = 0.0f;
        for (int i = 0; i < 64; ++i)
            if (std::isfinite (buffer.getSample (channel, i)))
                expected = std::max (expected, std::abs (buffer.getSample (channel, i)));
        EXPECT_EQ (tally.peak[static_cast<size_t> (channel)], expected) << "channel " << channel;
    }

    LevelTally clean;
    buffer.clear();
    buffer.setSample (0, 3, -0.0f);
    buffer.setSample (1, 7, -std::numeric_limits<float>::max());
    clean.add (buffer, 0, 64, 0);
    EXPECT_EQ (clean.nonFiniteSamples, 0);
    EXPECT_EQ (clean.firstNonFiniteFrame, -1);
    EXPECT_EQ (clean.peak[0], 0.0f);
    EXPECT_EQ (clean.peak[1], std::numeric_limits<float>::max());
}
