#include "dsp/SchroederAllpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// An infinite sample turns the line's content into NaN, which would circulate for good. The
// check after a run looks only at what the runs since the last check wrote: wherever that lies
// (within the line, across its wrap, over its whole length), the line must start again.
TEST (SchroederAllpass, ForgetsALineThatOverflowedWhereverTheRunsWroteIt)
{
    constexpr int length = 10;
    struct Case
    {
        int before;            // samples run and checked first, to move the write position
        std::vector<int> runs; // then these runs, unchecked, the first sample of the last infinite
    };
    const Case cases[] = { { 0, { 3 } }, { 5, { 3 } }, { 8, { 4 } }, { 7, { 25 } }, { 2, { 6, 6 } }, { 9, { 1 } }, { 3, { 1, 9, 1 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "after " << c.before << ", runs of " << c.runs.size());
        SchroederAllpass stage;
        stage.prepare (length);
        std::vector<float> signal (static_cast<size_t> (c.before), 0.25f);
        stage.process (signal.data(), c.before);
        stage.clearIfNotFinite();

        for (size_t r = 0; r < c.runs.size(); ++r)
        {
            signal.assign (static_cast<size_t> (c.runs[r]), 0.25f);
            if (r + 1 == c.runs.size())
                signal.front() = std::numeric_limits<float>::infinity();
            stage.process (signal.data(), c.runs[r]);
        }
        stage.clearIfNotFinite();

        std::vector<float> silence (3 * length, 0.0f);
        stage.process (silence.data(), 3 * length);
        for (float sample : silence)
            ASSERT_EQ (sample, 0.0f);
    }
}

TEST (SchroederAllpass, KeepsAFiniteLine)
{
    SchroederAllpass stage;
    stage.prepare (10);
    std::vector<float> impulse (7, 0.0f);
    impulse[0] = 1.0f;
    stage.process (impulse.data(), 7);
    stage.clearIfNotFinite();

    std::vector<float> echo (7, 0.0f);
    stage.process (echo.data(), 7);
    EXPECT_NEAR (echo[3], 1.0f - 0.6f * 0.6f, 1e-6f) << "the impulse comes round after the line's length";
}
