/*
 * Checks a crossover split both inside the whole imager chain and on its own. The chain tests
 * measure level with sines and an impulse, and confirm that a moved crossover setting reaches the
 * filters. The tests on the bare splitter feed it mid, side and synthetic side together: one shows
 * that the three do not affect each other, the other that an instruction set gives the baseline's
 * bits. Filter state carries over from call to call, so the two splitters in the last test get the
 * same runs and crossover changes in step.
 */
#include "PerInstructionSet.h"
#include "TestImager.h"
#include "dsp/MinimumPhaseSplitter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;

    TestImager minimumPhase() { return TestImager (rate, TestImager::minimumPhase()); }
}

TEST (MinimumPhaseSplit, NeutralSettingsKeepTheLevelOfEverySine)
{
    // Below, at and between the crossovers (120, 1000, 6000 Hz) and up to the top of the band.
    for (double frequency : { 30.0, 120.0, 400.0, 1000.0, 2500.0, 6000.0, 11000.0, 18000.0 })
    {
        auto p = minimumPhase();
        // One second of signal, so the half that is measured, 22050 samples, holds whole cycles of
        // each frequency: 15 at 30 Hz, 9000 at 18000 Hz.
        const int length = static_cast<int> (rate);
        // Left only: equal mid and side, so both paths are measured.
        const auto out = p.process (sine (frequency, rate, length), Signal (size_t (length), 0.0f));

        const double gainDb = toDb (amplitudeAt (tail (out.left, length / 2), frequency, rate) / 0.5);
        EXPECT_NEAR (gainDb, 0.0, 0.01) << frequency << " Hz";
        // The right channel is mid minus side, so it stays silent only if both paths have the same
        // gain and phase.
        EXPECT_LT (peak (out.right), 1e-5f) << frequency << " Hz";
    }
}

TEST (MinimumPhaseSplit, BandsSumToAnAllPass)
{
    constexpr int order = 16;
    auto p = minimumPhase();
    const auto out = p.processMono (impulse (1 << order));

    // An all-pass may shift phase, so the output cannot be compared with the impulse itself; only
    // the magnitude of its spectrum has to be flat.
    const auto db = magnitudeSpectrumDb (out.left, order);
    for (size_t k = 1; k < db.size(); ++k)
        ASSERT_NEAR (db[k], 0.0, 0.01) << "bin " << k;
}

TEST (MinimumPhaseSplit, MidSideAndSyntheticSideKeepSeparateFilterState)
{
    auto splitterFor = [] {
        MinimumPhaseSplitter s;
        s.prepare (rate);
        s.setCrossovers ({ 120.0f, 1000.0f, 6000.0f });
        return s;
    };
    auto midOnly = splitterFor();
    auto allThree = splitterFor();

    const auto m = noise (4096, 1), s = noise (4096, 2), d = noise (4096, 3);
    const Signal silence (m.size(), 0.0f);
    const int length = static_cast<int> (m.size());
    using Frames = std::array<Signal, BandSplit::numSignals>;
    auto split = [length] (MinimumPhaseSplitter& splitter, const Signal& mid, const Signal& side, const Signal& synth) {
        Frames frames;
        // The splitter writes numBands floats for each input sample, so index i of a frame buffer
        // belongs to sample i / numBands.
        frames.fill (Signal (BandSplit::numBands * mid.size()));
        splitter.process ({ mid.data(), side.data(), synth.data() }, length,
                          { frames[0].data(), frames[1].data(), frames[2].data() });
        return frames;
    };
    const auto alone = split (midOnly, m, silence, silence);
    // The mid input is the same as before while the other two now carry noise. Any filter state
    // shared between the signals would change the mid's bits, which is why the check below is for
    // equality and not nearness.
    const auto together = split (allThree, m, s, d);

    for (size_t i = 0; i < alone[BandSplit::mid].size(); ++i)
    {
        const auto sample = i / BandSplit::numBands;
        ASSERT_EQ (alone[BandSplit::mid][i], together[BandSplit::mid][i]) << "sample " << sample;
        ASSERT_EQ (alone[BandSplit::side][i], 0.0f) << "sample " << sample;
        ASSERT_EQ (alone[BandSplit::synth][i], 0.0f) << "sample " << sample;
    }
}

TEST (MinimumPhaseSplit, FollowsWhicheverCrossoverMoves)
{
    for (size_t k = 0; k < BandSplit::numCrossovers; ++k)
    {
        SCOPED_TRACE (k);
        auto p = minimumPhase();
        // A first block at the old crossovers makes the change arrive in a running chain, not at
        // its first setup.
        p.processMono (Signal (512, 0.0f));
        p.settings.crossover[k] *= 1.2f;
        p.processMono (Signal (512, 0.0f));

        const auto& splitter = p.imager.minimumPhaseSplitter();
        const BandSplit::Crossovers inUse { splitter.lowCrossover().getCutoffFrequency(),
                                            splitter.midCrossover().getCutoffFrequency(),
                                            splitter.highCrossover().getCutoffFrequency() };
        // The filters are compared with what effectiveCrossovers makes of the settings at this
        // rate, not with the raw settings.
        EXPECT_EQ (inUse, BandSplit::effectiveCrossovers (p.settings.crossover, rate));
    }
}

using MinimumPhaseSplitIn = PerInstructionSet;

TEST_P (MinimumPhaseSplitIn, GivesTheBaselinesSamples)
{
    MinimumPhaseSplitter best, portable;
    best.prepare (48000.0);
    {
        // The limit lasts until the end of this scope. The splitter prepared inside it keeps the
        // baseline afterwards, as the assertion below confirms, while the other was prepared
        // before the limit applied.
        InstructionSets::Limit baselineOnly (InstructionSet::baseline);
        portable.prepare (48000.0);
    }
    ASSERT_EQ (best.instructions(), set());
    ASSERT_EQ (portable.instructions(), InstructionSet::baseline);

    // Runs of every kind of length (one sample, within, at and beyond the splitter's own run)
    // with the crossovers moving between them, and a stretch at the top of the float range
    // that overflows the filters and makes them start again.
    constexpr int length = 24000;
    auto m = noise (length, 11), s = noise (length, 12), d = noise (length, 13);
    std::fill (m.begin() + 9000, m.begin() + 9400, 3.0e38f);
    std::fill (s.begin() + 9200, s.begin() + 9300, -3.0e38f);
    const int runLengths[] = { 1, 127, 128, 129, 500, 33 };
    const BandSplit::Crossovers settings[] = { { 120.0f, 1000.0f, 6000.0f }, { 45.0f, 2900.0f, 11000.0f }, { 390.0f, 600.0f, 2100.0f } };

    using Frames = std::array<Signal, BandSplit::numSignals>;
    Frames fromBest, fromPortable;
    for (auto* frames : { &fromBest, &fromPortable })
        frames->fill (Signal (BandSplit::numBands * static_cast<size_t> (length)));
    int run = 0;
    for (int start = 0; start < length; ++run)
    {
        // The six lengths add up to 918, so 26 rounds cover 23868 samples; runs of 1 and 127
        // follow, and the last is cut from 128 to the 4 that remain.
        const int n = std::min (runLengths[run % 6], length - start);
        const auto at = static_cast<size_t> (start);
        for (auto [splitter, frames] : { std::pair (&best, &fromBest), std::pair (&portable, &fromPortable) })
        {
            // Crossovers change every seventh run while the lengths repeat every six, so changes
            // meet different lengths: run 7 has 127 samples, run 14 has 128 and run 21 has 129.
            splitter->setCrossovers (settings[run / 7 % 3]);
            const auto frame = BandSplit::numBands * at;
            splitter->process ({ m.data() + at, s.data() + at, d.data() + at }, n,
                               { (*frames)[0].data() + frame, (*frames)[1].data() + frame, (*frames)[2].data() + frame });
        }
        start += n;
    }

    // Comparing bytes also tells 0.0 from -0.0 and lets identical NaNs match, which a comparison
    // of float values would not do.
    for (size_t signal = 0; signal < BandSplit::numSignals; ++signal)
        ASSERT_EQ (0, std::memcmp (fromBest[signal].data(), fromPortable[signal].data(), fromBest[signal].size() * sizeof (float)))
            << "signal " << signal;
    EXPECT_GT (peak (fromBest[BandSplit::mid]), 0.1f) << "the comparison saw signal";
}

DAREDO_PER_INSTRUCTION_SET (MinimumPhaseSplitIn);
