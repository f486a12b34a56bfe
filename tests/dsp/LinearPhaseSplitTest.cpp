#include "TestImager.h"
#include "dsp/LinearPhaseSizes.h"
#include "dsp/LinearPhaseSplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Signals;

namespace
{
    constexpr float minus100Db = 1e-5f;

    // Sends an impulse into the left channel and checks that it leaves, alone and at its own
    // level, exactly once after the reported latency.
    void expectCleanImpulseAfterReportedLatency (TestImager& p, int blockLength)
    {
        const int latency = blockLength + blockLength / 2;
        const auto out = p.process (impulse (latency + blockLength), Signal (size_t (latency + blockLength), 0.0f));
        EXPECT_EQ (p.imager.latencySamples(), latency);

        ASSERT_EQ (onsetOf (out.left), latency);
        EXPECT_NEAR (out.left[size_t (latency)], 1.0f, 1e-4f);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            if (i != size_t (latency))
            {
                ASSERT_LT (std::abs (out.left[i]), minus100Db) << "left, sample " << i;
            }
            ASSERT_LT (std::abs (out.right[i]), minus100Db) << "right, sample " << i;
        }
    }
}

TEST (LinearPhaseSplit, AnImpulseLeavesUnchangedAfterOneAndAHalfBlocks)
{
    struct Case
    {
        double rate;
        int blockLength;
    };
    for (const auto& c : { Case { 44100, 4096 }, Case { 48000, 4096 }, Case { 96000, 8192 }, Case { 192000, 16384 } })
    {
        SCOPED_TRACE (c.rate);
        TestImager p (c.rate);
        EXPECT_EQ (p.imager.latencySamples(), c.blockLength + c.blockLength / 2);
        expectCleanImpulseAfterReportedLatency (p, c.blockLength);
    }
}

TEST (LinearPhaseSplit, EverySwitchReportsTheDelayItMeasures)
{
    constexpr int blockLength = 4096;
    TestImager p (48000);

    p.settings.linearPhase = false;
    auto out = p.process (impulse (2048), Signal (2048, 0.0f));
    EXPECT_EQ (p.imager.latencySamples(), 0);
    EXPECT_EQ (onsetOf (out.left), 0) << "minimum phase starts at once";

    // Back to linear: the splitter starts empty, so a whole block of silence comes first.
    p.settings.linearPhase = true;
    out = p.process (noise (2 * blockLength, 4), noise (2 * blockLength, 5));
    EXPECT_EQ (p.imager.latencySamples(), blockLength + blockLength / 2);
    EXPECT_EQ (peak (Signal (out.left.begin(), out.left.begin() + blockLength)), 0.0f);
    EXPECT_EQ (peak (Signal (out.right.begin(), out.right.begin() + blockLength)), 0.0f);
    EXPECT_GT (peak (tail (out.left, blockLength)), 0.01f);

    p.settings.linearPhase = false;
    p.process (Signal (512, 0.0f), Signal (512, 0.0f));
    p.settings.linearPhase = true;
    expectCleanImpulseAfterReportedLatency (p, blockLength);
}

TEST (LinearPhaseSplit, ACrossoverMoveIsHeardOneHopAfterTheNextHopBoundary)
{
    // Hops of 2048 samples at 44.1 kHz. The move is taken where the hop it falls in ends, and
    // the kernels designed from it shape the output from the end of the following hop.
    struct Case
    {
        size_t moveAt, heardFrom;
    };
    for (const auto& c : { Case { 5120, 8192 }, Case { 6144, 10240 }, Case { 6244, 10240 } })
    {
        SCOPED_TRACE (c.moveAt);
        // Band 0 made mono, so that where the first crossover lies can be heard.
        TestImager::Settings bassMono;
        bassMono.width[0] = 0.0f;
        TestImager steady (44100, bassMono), moved (44100, bassMono);

        const auto left = noise (int (c.heardFrom) + 2048, 6), right = noise (int (c.heardFrom) + 2048, 7);
        auto part = [] (const Signal& s, size_t from, size_t to) { return Signal (s.begin() + long (from), s.begin() + long (to)); };

        auto a = steady.process (part (left, 0, c.moveAt), part (right, 0, c.moveAt));
        auto b = moved.process (part (left, 0, c.moveAt), part (right, 0, c.moveAt));
        moved.settings.crossover[0] = 300.0f;
        auto a2 = steady.process (part (left, c.moveAt, left.size()), part (right, c.moveAt, right.size()));
        auto b2 = moved.process (part (left, c.moveAt, left.size()), part (right, c.moveAt, right.size()));
        a.left.insert (a.left.end(), a2.left.begin(), a2.left.end());
        b.left.insert (b.left.end(), b2.left.begin(), b2.left.end());
        ASSERT_EQ (a.left.size(), left.size());

        EXPECT_EQ (maxDifference (part (a.left, 0, c.heardFrom), part (b.left, 0, c.heardFrom)), 0.0f)
            << "nothing changes before the hop played with the new kernels";
        EXPECT_GT (maxDifference (part (a.left, c.heardFrom, c.heardFrom + 512), part (b.left, c.heardFrom, c.heardFrom + 512)), 1e-3f)
            << "that hop uses the new kernels";
        EXPECT_EQ (moved.imager.linearSplitter().designedCrossovers()[0], 300.0f);
    }
}

TEST (BandSplit, BothSplittersUseTheEffectiveCrossovers)
{
    struct Case
    {
        float x1, x2, x3;
        double rate;
        BandSplit::Crossovers expected;
    };
    const Case cases[] = {
        { 120, 1000, 6000, 44100, { 120, 1000, 6000 } },
        { 400, 500, 6000, 44100, { 400, 600, 6000 } },       // second kept 1.5 times above the first
        { 400, 3000, 2000, 44100, { 400, 3000, 4500 } },     // third kept 1.5 times above the second
        { 120, 1000, 12000, 22050, { 120, 1000, 9922.5f } }, // third at most 45 % of the rate
        { 400, 3000, 12000, 8000, { 400, 3000, 3600 } },     // the rate clamp wins over the spacing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x1 << ", " << c.x2 << ", " << c.x3 << " at " << c.rate);
        TestImager::Settings settings;
        settings.crossover = { c.x1, c.x2, c.x3 };
        TestImager p (c.rate, settings);
        p.processMono (Signal (4096, 0.0f)); // one whole linear block: the kernels get designed

        EXPECT_EQ (p.imager.linearSplitter().designedCrossovers(), c.expected);
        const auto& minimum = p.imager.minimumPhaseSplitter();
        EXPECT_EQ (minimum.lowCrossover().getCutoffFrequency(), c.expected[0]);
        EXPECT_EQ (minimum.lowAllpass().getCutoffFrequency(), c.expected[0]);
        EXPECT_EQ (minimum.midCrossover().getCutoffFrequency(), c.expected[1]);
        EXPECT_EQ (minimum.highCrossover().getCutoffFrequency(), c.expected[2]);
        EXPECT_EQ (minimum.highAllpass().getCutoffFrequency(), c.expected[2]);
    }
}

TEST (LinearPhaseSplit, AHopWhoseTransformsOverflowComesOutSilent)
{
    // A hop at the top of the float range overflows the transforms of the jobs that read it:
    // those hops' bands are dropped to silence rather than played as infinities or NaN, and the
    // split is itself again once the hop has left the window.
    constexpr int blockLength = 4096, hop = blockLength / 2, run = 64;
    LinearPhaseSplitter split;
    split.prepare (blockLength);
    const BandSplit::Crossovers crossovers { 120.0f, 1000.0f, 6000.0f };
    const auto quiet = noise (8 * hop, 8);

    int silentRuns = 0;
    float laterPeak = 0.0f;
    for (int at = 0; at < 8 * hop; at += run)
    {
        const bool huge = at >= 2 * hop && at < 3 * hop;
        Signal input (quiet.begin() + at, quiet.begin() + at + run);
        if (huge)
            std::fill (input.begin(), input.end(), 3.4e38f);
        split.write ({ input.data(), input.data(), input.data() }, run);

        bool silent = true;
        for (int signal = 0; signal < BandSplit::numSignals; ++signal)
            for (int i = 0; i < BandSplit::numBands * run; ++i)
            {
                const float value = split.frames (signal, run)[i];
                ASSERT_TRUE (std::isfinite (value)) << "signal " << signal << ", run at " << at;
                silent = silent && value == 0.0f;
                if (at >= 7 * hop)
                    laterPeak = std::max (laterPeak, std::abs (value));
            }
        silentRuns += silent && at >= 4 * hop ? 1 : 0;
        split.advance (run, crossovers, 48000.0);
    }
    EXPECT_GE (silentRuns, hop / run) << "at least the hop that overflowed is dropped";
    EXPECT_GT (laterPeak, 0.01f) << "the split recovers";
}

// The analysis's split (mid and side alone, each redesign at once in scratch the thread
// shares) gives the same bands of both, bit for bit, as the chain's split given a silent
// synthetic side. Two of them run in turns on one thread, as the history's input and output
// do, with crossovers of their own that move at different hops (one only its top crossover,
// which redesigns one kernel of three): neither sees what the other left in the scratch.
TEST (LinearPhaseSplit, TheAnalysisSplitGivesTheChainSplitsBandsOfMidAndSide)
{
    struct Pair
    {
        LinearPhaseSplitter chain, analysis;
        BandSplit::Crossovers before, after;
        int moveAtHop;
    };
    for (const double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const int blockLength = LinearPhaseSizes::blockLengthForRate (rate), hop = blockLength / 2, run = 96;
        std::array<Pair, 2> pairs { Pair { {}, {}, { 120.0f, 1000.0f, 6000.0f }, { 120.0f, 2500.0f, 6000.0f }, 3 },
                                    Pair { {}, {}, { 200.0f, 1500.0f, 8000.0f }, { 200.0f, 1500.0f, 4000.0f }, 2 } };
        for (auto& pair : pairs)
        {
            pair.chain.prepare (blockLength);
            pair.analysis.prepare (blockLength, LinearPhaseSplitter::Use::analysis);
        }
        const auto mid = noise (6 * hop, 3), side = noise (6 * hop, 4, 0.2f);
        const Signal silence (static_cast<size_t> (run), 0.0f);

        float loudest = 0.0f;
        for (int at = 0; at + run <= 6 * hop;)
        {
            const int n = std::min (run, pairs[0].chain.samplesToHopEnd());
            for (size_t p = 0; p < pairs.size(); ++p)
            {
                SCOPED_TRACE (p);
                auto& pair = pairs[p];
                ASSERT_EQ (n, std::min (run, pair.analysis.samplesToHopEnd()));
                const auto& crossovers = at < pair.moveAtHop * hop ? pair.before : pair.after;
                pair.chain.write ({ mid.data() + at, side.data() + at, silence.data() }, n);
                pair.analysis.write ({ mid.data() + at, side.data() + at, nullptr }, n);
                for (const int signal : { BandSplit::mid, BandSplit::side })
                {
                    const float* expected = pair.chain.frames (signal, n);
                    const float* got = pair.analysis.frames (signal, n);
                    for (int i = 0; i < BandSplit::numBands * n; ++i)
                    {
                        ASSERT_EQ (got[i], expected[i]) << "signal " << signal << ", run at " << at << ", value " << i;
                        loudest = std::max (loudest, std::abs (got[i]));
                    }
                }
                pair.chain.advance (n, crossovers, rate);
                pair.analysis.advance (n, crossovers, rate);
            }
            at += n;
        }
        EXPECT_GT (loudest, 0.05f) << "the bands carried the signal";
    }
}

// A band's width at 0 takes that band's side away and leaves everything else, in every band and
// at every sample-rate family (each a block length of its own): what is left of the side and what
// the band alone gives add up to the whole side, the mid stays as it was, and with a side-only
// tone in the middle of each band, the tone of the band made mono goes while the others stay (the
// crossovers' slopes leave a bit of each band's tone in its neighbours).
TEST (LinearPhaseSplit, AWidthOfZeroRemovesThatBandsSideAlone)
{
    const std::array<double, BandSplit::numBands> sideTones { 50.0, 346.0, 2450.0, 14000.0 };
    constexpr double midTone = 520.0;
    constexpr float amplitude = 0.1f;
    constexpr auto level = [] (double measured) { return toDb (measured / static_cast<double> (amplitude)); };
    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        const int latency = LinearPhaseSizes::latency (LinearPhaseSizes::blockLengthForRate (rate));
        const int length = latency + static_cast<int> (rate / 2);
        Signal side (static_cast<size_t> (length), 0.0f);
        for (const double frequency : sideTones)
        {
            const auto tone = sine (frequency, rate, length, amplitude);
            for (size_t i = 0; i < side.size(); ++i)
                side[i] += tone[i];
        }
        const auto centre = sine (midTone, rate, length, amplitude);
        Signal left (side.size()), right (side.size());
        for (size_t i = 0; i < side.size(); ++i)
        {
            left[i] = centre[i] + side[i];
            right[i] = centre[i] - side[i];
        }
        // After the latency and a whole kernel's length, the tones are steady.
        const int settledFrom = latency + LinearPhaseSizes::blockLengthForRate (rate);
        const Signal delayedSide (side.begin(), side.end() - latency), delayedCentre (centre.begin(), centre.end() - latency);

        for (size_t band = 0; band < BandSplit::numBands; ++band)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, band " + std::to_string (band));
            TestImager::Settings without, alone;
            without.width[band] = 0.0f;
            alone.width = {};
            alone.width[band] = 100.0f;
            TestImager withoutBand (rate, without), bandAlone (rate, alone);
            const auto out = withoutBand.process (left, right);
            const auto rest = Signals::side (out.left, out.right);
            const auto only = bandAlone.process (left, right);
            const auto bandSide = Signals::side (only.left, only.right);

            Signal sum (rest.size());
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] = rest[i] + bandSide[i];
            EXPECT_LT (maxDifference (tail (sum, latency), delayedSide), 1e-5f) << "the band and the rest make the whole side";
            EXPECT_LT (maxDifference (tail (Signals::mid (out.left, out.right), latency), delayedCentre), 1e-5f) << "the mid";

            const auto settled = tail (rest, settledFrom);
            for (size_t b = 0; b < BandSplit::numBands; ++b)
            {
                const double sideLevel = level (amplitudeAt (settled, sideTones[b], rate));
                if (b == band)
                    EXPECT_LT (sideLevel, -24.0) << "the tone of the band made mono";
                else
                    EXPECT_NEAR (sideLevel, 0.0, 0.4) << "the tone of band " << b;
            }
        }
    }
}
