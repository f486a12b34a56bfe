/*
 * Runs sines and noise through the imager to check rotation, the mono fold, output gain, bypass
 * and the figures published for display. Changed settings fade in, so comparisons skip the opening
 * samples. The expected signal often comes from a second imager fed the same noise, because the
 * chain's own filtering keeps its output from matching the raw input. The analysis values are read
 * once process has returned and show the state that the last block left.
 */
#include "TestImager.h"

#include <gtest/gtest.h>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int longRamp = 1323; // 30 ms
}

TEST (OutputStage, RotationMovesAMonoSourceToOneSide)
{
    struct Case
    {
        float degrees;
        double left, right;
    };
    // A centred source at angle a: cos a - sin a on the left, sin a + cos a on the right, its
    // power kept whatever the angle.
    auto at = [] (float degrees) {
        const double a = static_cast<double> (degrees) * MathConstants<double>::pi / 180.0;
        return Case { degrees, std::cos (a) - std::sin (a), std::sin (a) + std::cos (a) };
    };
    // At 45 degrees cosine and sine are equal, so the left cancels and the right gets the square
    // root of 2. At -30 degrees the gains are 0.866 + 0.5 = 1.366 and 0.866 - 0.5 = 0.366, whose
    // squares still add up to 2.
    for (const auto& c : { Case { 45, 0.0, std::sqrt (2.0) }, Case { -45, std::sqrt (2.0), 0.0 }, at (15.0f), at (-30.0f), at (7.0f) })
    {
        SCOPED_TRACE (c.degrees);
        auto settings = TestImager::minimumPhase();
        settings.rotate = c.degrees;
        TestImager p (rate, settings);
        const auto out = p.processMono (sine (1000.0, rate, 8192));
        // Dividing by 0.5 turns the measured amplitude into a gain, with 1 for an unrotated
        // centred source.
        const auto amplitude = [] (const Signal& s) { return amplitudeAt (tail (s, 4096), 1000.0, rate) / 0.5; };
        EXPECT_NEAR (amplitude (out.left), c.left, 1e-4);
        EXPECT_NEAR (amplitude (out.right), c.right, 1e-4);
        EXPECT_NEAR (std::pow (amplitude (out.left), 2.0) + std::pow (amplitude (out.right), 2.0), 2.0, 1e-4) << "power kept";
    }
}

// Both channels become the mid of what the chain would play without the check.
TEST (OutputStage, MonoCheckFoldsBothChannelsToTheMid)
{
    TestImager p (rate, TestImager::minimumPhase()), unfolded (rate, TestImager::minimumPhase());
    p.settings.mono = true;
    const auto left = noise (3 * 44100, 21), right = noise (3 * 44100, 22);
    const auto out = p.process (left, right);
    const auto reference = unfolded.process (left, right);
    const auto expected = mid (reference.left, reference.right);
    // The two noises are independent, so the outputs differ clearly for as long as the fold is
    // still fading in.
    EXPECT_GT (maxDifference (out.left, out.right), 0.1f) << "ramps in";
    EXPECT_LT (maxDifference (out.left, expected, longRamp), 1e-6f);
    EXPECT_LT (maxDifference (out.right, expected, longRamp), 1e-6f);
    EXPECT_GT (rms (expected), 0.1) << "the mid is not silence";
    EXPECT_GT (p.analysis().correlation.load(), 0.999f);
}

TEST (OutputStage, OutputGainRampsToItsLevelAndBypassRampsItBack)
{
    TestImager p (rate, TestImager::minimumPhase()), reference (rate, TestImager::minimumPhase());
    // Equal seeds give equal noise, and both imagers are run on each call, so they share the same
    // history and differ only by the settings changed on the first.
    auto run = [&] { return std::pair { p.process (noise (4096, 23), noise (4096, 24)), reference.process (noise (4096, 23), noise (4096, 24)) }; };
    run();

    p.settings.output = -12.0f;
    auto [quiet, loud] = run();
    // A gain that jumped would already be at 0.25 by sample 100, far below the 0.9 asked for here.
    EXPECT_GT (std::abs (quiet.left[100]), std::abs (loud.left[100]) * 0.9f) << "ramps, does not jump";
    // -12 dB is a factor of 10^(-12 / 20) = 0.25118864.
    EXPECT_LT (maxDifference (quiet.left, scaled (loud.left, 0.25118864f), longRamp), 1e-6f);

    // The output setting stays at -12 dB, so an exact match with the neutral imager shows that
    // bypass brings the gain back to exactly 1.
    p.settings.bypass = true;
    auto [bypassed, neutral] = run();
    EXPECT_EQ (maxDifference (bypassed.left, neutral.left, longRamp), 0.0f);
}

TEST (OutputStage, AnalysisMeasuresCorrelationAndSideShares)
{
    struct Case
    {
        const char* name;
        float rightFromLeft;
        float rightNoise;
        float correlation, sideShare, tolerance;
    };
    // Right equal to left leaves no side, and right equal to minus left leaves no mid, hence
    // shares of 0 and 1. Independent noises of equal level split their energy evenly between mid
    // and side; that holds only on average, so this case gets the wider tolerance.
    const Case cases[] = {
        { "mono", 1, 0, 1, 0, 1e-3f },
        { "anti-phase", -1, 0, -1, 1, 1e-3f },
        { "independent", 0, 1, 0, 0.5f, 0.05f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestImager p (rate, TestImager::minimumPhase());
        const int length = 3 * 44100;
        const auto left = noise (length, 31), other = noise (length, 32);
        Signal right (left.size());
        for (size_t i = 0; i < right.size(); ++i)
            right[i] = c.rightFromLeft * left[i] + c.rightNoise * other[i];
        p.process (left, right);

        EXPECT_NEAR (p.analysis().correlation.load(), c.correlation, c.tolerance);
        for (size_t b = 0; b < StereoImager::numBands; ++b)
        {
            EXPECT_NEAR (p.analysis().bandSideIn[b].load(), c.sideShare, c.tolerance) << "band " << b;
            // Neutral settings do not change the width, so the share after processing has to equal
            // the share before it.
            EXPECT_NEAR (p.analysis().bandSideOut[b].load(), c.sideShare, c.tolerance) << "band " << b;
        }
    }
}

TEST (OutputStage, AnEmptyBlockStillPublishes)
{
    TestImager p (rate);
    // The starting value is 1, so the 0 read after the empty block can only have been written by
    // that call.
    ASSERT_EQ (p.analysis().correlation.load(), 1.0f);
    float nothing = 0.0f;
    p.imager.process (&nothing, &nothing, 0);
    EXPECT_EQ (p.analysis().correlation.load(), 0.0f) << "no energy yet: the sums publish as uncorrelated";
}

TEST (OutputStage, ScopeRingTakesEveryEighthSampleAndWraps)
{
    constexpr int ring = StereoImager::scopeSize;
    TestImager p (rate, TestImager::minimumPhase());
    // Two entries more than the ring holds, so the write position ends at 2 and slots 0 and 1 are
    // written twice.
    const int length = 8 * (ring + 2);
    const auto out = p.process (noise (length, 41), noise (length, 42));

    EXPECT_EQ (p.analysis().scopeWritePos.load(), 2);
    for (int entry = 0; entry < ring + 2; ++entry)
    {
        // An entry is the last sample of its group of eight: entry 0 is sample 7, entry 1 is
        // sample 15. Entry number ring lands in slot 0 again.
        const auto slot = size_t (entry % ring), sample = size_t (8 * entry + 7);
        if (entry < 2)
            continue; // overwritten by the wrap
        ASSERT_EQ (p.analysis().scopeL[slot].load(), out.left[sample]) << entry;
        ASSERT_EQ (p.analysis().scopeR[slot].load(), out.right[sample]) << entry;
    }
    EXPECT_EQ (p.analysis().scopeL[0].load(), out.left[size_t (8 * ring + 7)]);
    EXPECT_EQ (p.analysis().scopeL[1].load(), out.left[size_t (8 * ring + 15)]);
}

TEST (OutputStage, AFocusedBandFeedsTheScopeAndLeavesTheOutputAlone)
{
    constexpr int ring = StereoImager::scopeSize;
    // Exactly one ring of entries, so nothing wraps and the slot number equals the entry number
    // below.
    const int length = 8 * ring;
    auto settings = TestImager::minimumPhase();
    settings.output = -6.0f;
    // Width and output gain are both away from neutral, so the scope matches the soloed output
    // only if it includes them.
    settings.width[1] = 150.0f;
    TestImager focused (rate, settings), plain (rate, settings), soloed (rate, settings);
    focused.imager.focusBand = 1;
    soloed.settings.soloBand = 1;

    const auto out = focused.process (noise (length, 43), noise (length, 44));
    EXPECT_EQ (maxDifference (out.left, plain.process (noise (length, 43), noise (length, 44)).left), 0.0f);

    // Heard alone, band 1 leaves as (M + S') g and (M - S') g: what the focused scope shows.
    const auto alone = soloed.process (noise (length, 43), noise (length, 44));
    // Starts at entry 111, which is sample 895, to leave out the first 882 samples (20 ms).
    for (int entry = 882 / 8 + 1; entry < ring; ++entry)
    {
        ASSERT_EQ (focused.analysis().scopeL[size_t (entry)].load(), alone.left[size_t (8 * entry + 7)]) << entry;
        ASSERT_EQ (focused.analysis().scopeR[size_t (entry)].load(), alone.right[size_t (8 * entry + 7)]) << entry;
    }
}
