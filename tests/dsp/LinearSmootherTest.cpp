/*
 * Steps a linear ramp sample by sample to check its values on the way, its exact landing, and when
 * a new target is ignored or taken at once.
 */
#include "dsp/LinearSmoother.h"

#include <gtest/gtest.h>

TEST (LinearSmoother, RampsInEqualStepsAndLandsExactly)
{
    LinearSmoother s;
    s.reset (4);
    s.setCurrentAndTargetValue (1.0f);
    s.setTargetValue (0.3f);
    // Each step is (0.3 - 1.0) / 4 = -0.175; the fifth read comes after the ramp has ended and
    // must hold the target.
    const float expected[] = { 0.825f, 0.65f, 0.475f, 0.3f, 0.3f };
    for (float e : expected)
        EXPECT_FLOAT_EQ (s.getNextValue(), e);
    EXPECT_EQ (s.getCurrentValue(), 0.3f);
}

TEST (LinearSmoother, IgnoresATargetThatOnlyDiffersByRounding)
{
    LinearSmoother s;
    s.reset (100);
    s.setCurrentAndTargetValue (0.0f);
    s.setTargetValue (1.0f);
    for (int i = 0; i < 50; ++i)
        s.getNextValue();

    // One float step away from the target: the ramp carries on instead of starting again.
    s.setTargetValue (std::nextafter (1.0f, 2.0f));
    int remaining = 0;
    while (s.isSmoothing())
    {
        s.getNextValue();
        ++remaining;
    }
    // Half of the 100 steps were left; a restarted ramp would have counted 100.
    EXPECT_EQ (remaining, 50);
    EXPECT_EQ (s.getTargetValue(), 1.0f);
}

TEST (LinearSmoother, JumpsWhenItHasNoRamp)
{
    LinearSmoother s;
    s.setTargetValue (0.5f);
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_EQ (s.getNextValue(), 0.5f);
}
