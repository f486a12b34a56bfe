/*
 * Sends noise and sine tones through a complete processor and checks what the band stage does to
 * mid and side: width, stereoize, bypass and solo. The width and bypass tests run a second,
 * neutral processor on the same noise, so the splitter's own effect is in both outputs and drops
 * out of the comparison. The others measure against the input's symmetry, a filter formula or a
 * level taken earlier. Settings made before a prepare and changes made between two calls are
 * different cases here, as the latter must ramp.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <complex>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int longRamp = 1323; // 30 ms
    constexpr int soloRamp = 882;  // 20 ms

    using Settings = std::initializer_list<std::pair<const char*, float>>;

    // Processes the same stereo noise with and without the given settings, in minimum phase.
    std::pair<TestProcessor::Stereo, TestProcessor::Stereo> withAndWithout (Settings settings, int soloBand = -1,
                                                                            int length = 8192)
    {
        TestProcessor changed (rate, { { "phase", 1.0f } }), neutral (rate, { { "phase", 1.0f } });
        // The constructor has already prepared the processor without these settings, so it is
        // prepared again once they are in place.
        for (const auto& [id, value] : settings)
            changed.set (id, value);
        changed.processor.prepareToPlay (rate, 512);
        changed.processor.soloBand = soloBand;
        // Solo goes to both processors, so that the settings alone can make the outputs differ.
        neutral.processor.soloBand = soloBand;
        // Equal seeds give both processors the same noise, while 11 against 12 makes left and
        // right differ, so that there is a side to measure.
        return { changed.process (noise (length, 11), noise (length, 12)),
                 neutral.process (noise (length, 11), noise (length, 12)) };
    }
}

TEST (BandProcessing, WidthScalesOnlyTheSide)
{
    for (float width : { 0.0f, 50.0f, 200.0f })
    {
        SCOPED_TRACE (width);
        // All four bands get one width, so the factor holds for the summed side too: 50 must give
        // 0.5 times the reference side, 200 twice.
        const auto [out, reference] = withAndWithout ({ { "w1", width }, { "w2", width }, { "w3", width }, { "w4", width } });

        EXPECT_LT (maxDifference (mid (out.left, out.right), mid (reference.left, reference.right)), 1e-6f);
        const auto expectedSide = scaled (side (reference.left, reference.right), width / 100.0f);
        EXPECT_LT (maxDifference (side (out.left, out.right), expectedSide), 1e-5f);
    }
}

TEST (BandProcessing, AMonoInputStaysMonoWithoutStereoize)
{
    TestProcessor p (rate, { { "w1", 0 }, { "w2", 200 }, { "w3", 37 }, { "w4", 150 }, { "mix2", 20 }, { "mix4", 0 } });
    const auto out = p.processMono (noise (16384, 13));
    // Width can only scale a side that is zero here, so the channels must match exactly, however
    // much the bands' settings differ.
    EXPECT_EQ (maxDifference (out.left, out.right), 0.0f);
}

TEST (BandProcessing, StereoizeMakesAHighPassedSideFromTheMid)
{
    // Below, at and far above the high-pass's 180 Hz pole.
    for (double frequency : { 60.0, 180.0, 1000.0, 5000.0 })
    {
        SCOPED_TRACE (frequency);
        TestProcessor p (rate, { { "phase", 1.0f }, { "stereoize", 100.0f } });
        const int length = static_cast<int> (rate);
        const auto out = p.processMono (sine (frequency, rate, length));

        // First-order high-pass (1 - z^-1) / (1 - c z^-1), pole for 180 Hz, at 0.7 times the level.
        const double c = std::exp (-2.0 * juce::MathConstants<double>::pi * 180.0 / rate);
        // Holds z^-1, not z, on the unit circle at the tone's frequency.
        const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / rate);
        // The last factor is the tone's amplitude of 0.5. The expected side is about 0.11 at 60 Hz
        // and 0.25 at 180 Hz.
        const double expectedSide = 0.7 * std::abs ((1.0 - z) / (1.0 - c * z)) * 0.5;

        // Half a second is left after the start has died away, and it holds whole periods of each
        // tested tone, such as 30 at 60 Hz.
        const auto settled = [&] (const Signal& s) { return tail (s, length / 2); };
        EXPECT_NEAR (toDb (amplitudeAt (settled (side (out.left, out.right)), frequency, rate) / expectedSide), 0.0, 0.05);
        EXPECT_NEAR (toDb (amplitudeAt (settled (mid (out.left, out.right)), frequency, rate) / 0.5), 0.0, 0.01);
    }
}

TEST (BandProcessing, BypassKeepsTheSplittersSideAfterA30msRamp)
{
    struct Case
    {
        const char* name;
        // An initializer_list only refers to its elements. They live as long as the array below
        // because it is brace-initialised in place; copying a Case into a longer-lived container
        // would leave the list dangling.
        Settings settings;
        int soloBand;
    };
    // Parameter names count bands from 1 but soloBand counts from 0, so "byp2" goes with 1; -1
    // means no solo.
    const Case cases[] = {
        { "global bypass", { { "bypass", 1 }, { "w1", 0 }, { "w3", 200 }, { "stereoize", 100 }, { "rotate", 30 }, { "out", -12 }, { "mono", 1 } }, -1 },
        // Heard alone, so that only the bypassed band's side reaches the output.
        { "band bypass", { { "byp2", 1 }, { "w2", 0 }, { "stereoize", 100 } }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [out, reference] = withAndWithout (c.settings, c.soloBand);
        EXPECT_GT (maxDifference (Signal (out.left.begin(), out.left.begin() + longRamp - 100),
                                  Signal (reference.left.begin(), reference.left.begin() + longRamp - 100)),
                   1e-3f)
            << "ramps, does not jump";
        // Once the ramp is over, no trace of the other settings may remain, hence equality and not
        // a tolerance.
        EXPECT_EQ (maxDifference (out.left, reference.left, longRamp), 0.0f);
        EXPECT_EQ (maxDifference (out.right, reference.right, longRamp), 0.0f);
    }
}

TEST (BandProcessing, SoloFadesTheOtherBandsOver20ms)
{
    TestProcessor p (rate, { { "phase", 1.0f } });
    const int length = 6 * 735;                     // whole periods: the tone runs on seamlessly from call to call
    const auto lowTone = sine (60.0, rate, length); // in band 0 only
    // Run once unmeasured, so that the start of the tone is not part of the reference level.
    p.processMono (lowTone);

    // Whole periods of the tone (735 samples each), so that the levels compare exactly.
    constexpr int fourPeriods = 4 * 735;
    auto level = [&] (const Signal& s, int from, int to) { return rms (Signal (s.begin() + from, s.begin() + to)); };
    // Samples 882 to 3821 of 4410: the same window is used at the end to check that the level has
    // returned.
    const double full = level (p.processMono (lowTone).left, soloRamp, soloRamp + fourPeriods);

    p.processor.soloBand = 2;
    auto out = p.processMono (lowTone);
    EXPECT_GT (toDb (level (out.left, 0, 300) / full), -6.0) << "fades, does not cut";
    // This window is not a whole number of periods, which does not matter for a mere upper bound.
    EXPECT_LT (toDb (level (out.left, soloRamp, length) / full), -80.0);

    p.processor.soloBand = -1;
    out = p.processMono (lowTone);
    EXPECT_LT (toDb (level (out.left, 0, 300) / full), -6.0) << "fades back in";
    EXPECT_NEAR (toDb (level (out.left, soloRamp, soloRamp + fourPeriods) / full), 0.0, 0.01);
}
