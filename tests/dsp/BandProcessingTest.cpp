#include "TestImager.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int longRamp = 1323; // 30 ms
    constexpr int soloRamp = 882;  // 20 ms

    using Settings = TestImager::Settings;
    using Change = std::function<void (Settings&)>;

    // Processes the same stereo noise with and without the given change, in minimum phase.
    std::pair<TestImager::Stereo, TestImager::Stereo> withAndWithout (const Change& change, int soloBand = -1,
                                                                      int length = 8192)
    {
        auto changedSettings = TestImager::minimumPhase(), neutralSettings = TestImager::minimumPhase();
        change (changedSettings);
        changedSettings.soloBand = neutralSettings.soloBand = soloBand;
        TestImager changed (rate, changedSettings), neutral (rate, neutralSettings);
        return { changed.process (noise (length, 11), noise (length, 12)),
                 neutral.process (noise (length, 11), noise (length, 12)) };
    }
}

TEST (BandProcessing, WidthScalesOnlyTheSide)
{
    for (float width : { 0.0f, 50.0f, 200.0f })
    {
        SCOPED_TRACE (width);
        const auto [out, reference] = withAndWithout ([width] (Settings& s) { s.width.fill (width); });

        EXPECT_LT (maxDifference (mid (out.left, out.right), mid (reference.left, reference.right)), 1e-6f);
        const auto expectedSide = scaled (side (reference.left, reference.right), width / 100.0f);
        EXPECT_LT (maxDifference (side (out.left, out.right), expectedSide), 1e-5f);
    }
}

TEST (BandProcessing, AMonoInputStaysMonoWithoutStereoize)
{
    Settings settings;
    settings.width = { 0, 200, 37, 150 };
    settings.mix[1] = 20;
    settings.mix[3] = 0;
    TestImager p (rate, settings);
    const auto out = p.processMono (noise (16384, 13));
    EXPECT_EQ (maxDifference (out.left, out.right), 0.0f);
}

TEST (BandProcessing, StereoizeMakesAHighPassedSideFromTheMid)
{
    for (double frequency : { 60.0, 180.0, 1000.0, 5000.0 })
    {
        SCOPED_TRACE (frequency);
        auto settings = TestImager::minimumPhase();
        settings.stereoize = 100.0f;
        TestImager p (rate, settings);
        const int length = static_cast<int> (rate);
        const auto out = p.processMono (sine (frequency, rate, length));

        // First-order high-pass (1 - z^-1) / (1 - c z^-1), pole for 180 Hz, at 0.7 times the level.
        const double c = std::exp (-2.0 * MathConstants<double>::pi * 180.0 / rate);
        const auto z = std::polar (1.0, -2.0 * MathConstants<double>::pi * frequency / rate);
        const double expectedSide = 0.7 * std::abs ((1.0 - z) / (1.0 - c * z)) * 0.5;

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
        Change change;
        int soloBand;
    };
    const Case cases[] = {
        { "global bypass",
          [] (Settings& s) {
              s.bypass = true;
              s.width[0] = 0;
              s.width[2] = 200;
              s.stereoize = 100;
              s.rotate = 30;
              s.output = -12;
              s.mono = true;
          },
          -1 },
        // Heard alone, so that only the bypassed band's side reaches the output.
        { "band bypass",
          [] (Settings& s) {
              s.bandBypass[1] = true;
              s.width[1] = 0;
              s.stereoize = 100;
          },
          1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [out, reference] = withAndWithout (c.change, c.soloBand);
        EXPECT_GT (maxDifference (Signal (out.left.begin(), out.left.begin() + longRamp - 100),
                                  Signal (reference.left.begin(), reference.left.begin() + longRamp - 100)),
                   1e-3f)
            << "ramps, does not jump";
        EXPECT_EQ (maxDifference (out.left, reference.left, longRamp), 0.0f);
        EXPECT_EQ (maxDifference (out.right, reference.right, longRamp), 0.0f);
    }
}

// A tone in band 0 and one in band 2: soloing band 2 fades the first out over 20 ms and keeps
// the second, and releasing the solo brings the first back.
TEST (BandProcessing, SoloFadesTheOtherBandsOver20msAndKeepsItsOwn)
{
    TestImager p (rate, TestImager::minimumPhase());
    // Whole periods of both tones (735 and 15 samples), so that each call continues seamlessly
    // and the levels compare exactly.
    constexpr int period = 735, length = 6 * period, fourPeriods = 4 * period;
    constexpr double lowFrequency = 60.0, soloedFrequency = 2940.0;
    auto input = sine (lowFrequency, rate, length, 0.25f);
    const auto soloedTone = sine (soloedFrequency, rate, length, 0.25f);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] += soloedTone[i];
    p.processMono (input);

    // A tone's amplitude over a stretch, by a fit that the other tone (whole periods of it in
    // either stretch) does not disturb.
    constexpr int firstMoment = 300;
    auto level = [] (const Signal& s, double frequency, int from, int count) {
        return amplitudeAt (Signal (s.begin() + from, s.begin() + from + count), frequency, rate);
    };
    auto out = p.processMono (input);
    const double lowFull = level (out.left, lowFrequency, soloRamp, fourPeriods), soloedFull = level (out.left, soloedFrequency, soloRamp, fourPeriods);

    p.settings.soloBand = 2;
    out = p.processMono (input);
    EXPECT_GT (toDb (level (out.left, lowFrequency, 0, firstMoment) / lowFull), -6.0) << "fades, does not cut";
    EXPECT_LT (toDb (level (out.left, lowFrequency, soloRamp, fourPeriods) / lowFull), -80.0) << "band 0 is gone";
    // The soloed band alone gives the tone at that band's own response, a fraction of a dB below
    // the sum of all bands.
    EXPECT_NEAR (toDb (level (out.left, soloedFrequency, soloRamp, fourPeriods) / soloedFull), 0.0, 1.0) << "band 2 stays";

    p.settings.soloBand = -1;
    out = p.processMono (input);
    EXPECT_LT (toDb (level (out.left, lowFrequency, 0, firstMoment) / lowFull), -6.0) << "fades back in";
    EXPECT_NEAR (toDb (level (out.left, lowFrequency, soloRamp, fourPeriods) / lowFull), 0.0, 0.01);
}
