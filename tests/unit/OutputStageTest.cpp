/*
 * Checks what follows the bands: rotation, mono check, output gain and bypass, then the meters and
 * the scope ring that the processor publishes. Controls changed after the prepare must ramp, so
 * exact levels are compared only from longRamp on. The meters need long signals because they
 * average over time, whereas the scope tests choose their lengths to fill the ring by a known
 * number of entries.
 */
#include "TestProcessor.h"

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
    // Rotation keeps the energy: equal channels of amplitude a turned by 45 degrees become 0 and a
    // times the square root of 2. Positive angles move the source to the right.
    for (const auto& c : { Case { 45, 0.0, std::sqrt (2.0) }, Case { -45, std::sqrt (2.0), 0.0 } })
    {
        SCOPED_TRACE (c.degrees);
        TestProcessor p (rate, { { "phase", 1.0f }, { "rotate", c.degrees } });
        const auto out = p.processMono (sine (1000.0, rate, 8192));
        const auto amplitude = [] (const Signal& s) { return amplitudeAt (tail (s, 4096), 1000.0, rate) / 0.5; };
        EXPECT_NEAR (amplitude (out.left), c.left, 1e-4);
        EXPECT_NEAR (amplitude (out.right), c.right, 1e-4);
    }
}

TEST (OutputStage, MonoCheckFoldsBothChannelsToTheMid)
{
    TestProcessor p (rate, { { "phase", 1.0f } });
    // Set after the prepare, so that the fold ramps in during the run.
    p.set ("mono", 1.0f);
    // Three seconds let the correlation meter forget the uncorrelated start.
    const auto out = p.process (noise (3 * 44100, 21), noise (3 * 44100, 22));
    EXPECT_GT (maxDifference (out.left, out.right), 0.1f) << "ramps in";
    EXPECT_LT (maxDifference (out.left, out.right, longRamp), 1e-6f);
    EXPECT_GT (p.processor.correlation.load(), 0.999f);
}

TEST (OutputStage, OutputGainRampsToItsLevelAndBypassRampsItBack)
{
    TestProcessor p (rate, { { "phase", 1.0f } }), reference (rate, { { "phase", 1.0f } });
    // Both processors run on every call, with the same noise each time, so that their filters stay
    // in step and only the changed control separates them.
    auto run = [&] { return std::pair { p.process (noise (4096, 23), noise (4096, 24)), reference.process (noise (4096, 23), noise (4096, 24)) }; };
    run();

    p.set ("out", -12.0f);
    auto [quiet, loud] = run();
    // Sample 100 lies early in the 1323-sample ramp, so the gain must still be near 1.
    EXPECT_GT (std::abs (quiet.left[100]), std::abs (loud.left[100]) * 0.9f) << "ramps, does not jump";
    // -12 dB is 10^(-12/20), about 0.2512.
    EXPECT_LT (maxDifference (quiet.left, scaled (loud.left, 0.25118864f), longRamp), 1e-6f);

    p.set ("bypass", 1.0f);
    auto [bypassed, neutral] = run();
    // "out" is still at -12 dB here; bypass alone has to bring back the neutral level.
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
    // Anti-phase channels cancel in the mid, so the side holds all the energy. Independent noise
    // of equal level splits evenly between mid and side, but only on average, hence the wider
    // tolerance.
    const Case cases[] = {
        { "mono", 1, 0, 1, 0, 1e-3f },
        { "anti-phase", -1, 0, -1, 1, 1e-3f },
        { "independent", 0, 1, 0, 0.5f, 0.05f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor p (rate, { { "phase", 1.0f } });
        const int length = 3 * 44100;
        const auto left = noise (length, 31), other = noise (length, 32);
        Signal right (left.size());
        for (size_t i = 0; i < right.size(); ++i)
            right[i] = c.rightFromLeft * left[i] + c.rightNoise * other[i];
        p.process (left, right);

        EXPECT_NEAR (p.processor.correlation.load(), c.correlation, c.tolerance);
        for (size_t b = 0; b < 4; ++b)
        {
            EXPECT_NEAR (p.processor.bandSideIn[b].load(), c.sideShare, c.tolerance) << "band " << b;
            // With neutral settings the bands leave as they came, so the share is the same before
            // and after.
            EXPECT_NEAR (p.processor.bandSideOut[b].load(), c.sideShare, c.tolerance) << "band " << b;
        }
    }
}

TEST (OutputStage, AnEmptyBlockStillPublishes)
{
    TestProcessor p (rate);
    // The value before the first block is 1, so the 0 below can only come from the empty block.
    ASSERT_EQ (p.processor.correlation.load(), 1.0f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processor.processBlock (empty, midi);
    EXPECT_EQ (p.processor.correlation.load(), 0.0f) << "no energy yet: the sums publish as uncorrelated";
}

TEST (OutputStage, ScopeRingTakesEveryEighthSampleAndWraps)
{
    constexpr int ring = StereoProcessor::scopeSize;
    TestProcessor p (rate, { { "phase", 1.0f } });
    // Two entries more than the ring holds, so the write position ends at 2 and slots 0 and 1 are
    // written twice.
    const int length = 8 * (ring + 2);
    const auto out = p.process (noise (length, 41), noise (length, 42));

    EXPECT_EQ (p.processor.scopeWritePos.load(), 2);
    for (int entry = 0; entry < ring + 2; ++entry)
    {
        // An entry is the last sample of its group of eight: entry 0 is sample 7, entry 1 sample
        // 15.
        const auto slot = size_t (entry % ring), sample = size_t (8 * entry + 7);
        if (entry < 2)
            continue; // overwritten by the wrap
        ASSERT_EQ (p.processor.scopeL[slot].load(), out.left[sample]) << entry;
        ASSERT_EQ (p.processor.scopeR[slot].load(), out.right[sample]) << entry;
    }
    EXPECT_EQ (p.processor.scopeL[0].load(), out.left[size_t (8 * ring + 7)]);
    EXPECT_EQ (p.processor.scopeL[1].load(), out.left[size_t (8 * ring + 15)]);
}

TEST (OutputStage, AFocusedBandFeedsTheScopeAndLeavesTheOutputAlone)
{
    constexpr int ring = StereoProcessor::scopeSize;
    // Fills the ring exactly once, so slot and entry numbers are the same.
    const int length = 8 * ring;
    // Returning the temporary directly builds each processor in place, with no copy or move.
    auto make = [] { return TestProcessor (rate, { { "phase", 1.0f }, { "out", -6.0f }, { "w2", 150.0f } }); };
    auto focused = make(), plain = make(), soloed = make();
    focused.processor.focusBand = 1;
    soloed.processor.soloBand = 1;

    const auto out = focused.process (noise (length, 43), noise (length, 44));
    EXPECT_EQ (maxDifference (out.left, plain.process (noise (length, 43), noise (length, 44)).left), 0.0f);

    // Heard alone, band 1 leaves as (M + S') g and (M - S') g: what the focused scope shows.
    const auto alone = soloed.process (noise (length, 43), noise (length, 44));
    // Skips the 882-sample solo ramp: 882 / 8 + 1 is 111, whose sample is 895.
    for (int entry = 882 / 8 + 1; entry < ring; ++entry)
    {
        ASSERT_EQ (focused.processor.scopeL[size_t (entry)].load(), alone.left[size_t (8 * entry + 7)]) << entry;
        ASSERT_EQ (focused.processor.scopeR[size_t (entry)].load(), alone.right[size_t (8 * entry + 7)]) << entry;
    }
}
