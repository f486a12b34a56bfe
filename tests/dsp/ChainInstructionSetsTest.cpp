#include "PerInstructionSet.h"
#include "TestImager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Signals;

namespace
{
    struct Output
    {
        Signal left, right;
        float correlation;
        std::array<float, BandSplit::numBands> sideIn, sideOut;
    };

    // The chain in one phase mode through a sequence of settings that moves every control (each
    // step ramps: widths, mixes, stereoize, rotation, the fold, the output), solos a band,
    // bypasses another and moves the crossovers, in blocks that leave runs of every length.
    Output runThroughEveryControl (bool linearPhase, InstructionSet set)
    {
        const InstructionSets::Limit limit (set);
        StereoImager::Settings settings;
        settings.linearPhase = linearPhase;
        TestImager p (48000.0, settings, 300);
        EXPECT_EQ (p.imager.instructionSet(), set);

        constexpr int stepLength = 9000;
        auto left = noise (14 * stepLength, 31), right = noise (14 * stepLength, 32);
        for (int step = 0; step < 14; ++step)
        {
            auto& s = p.settings;
            s.width = { 40.0f + 10.0f * static_cast<float> (step), 150.0f, 100.0f - 5.0f * static_cast<float> (step), 200.0f };
            s.mix[static_cast<size_t> (step % 4)] = 100.0f - 7.0f * static_cast<float> (step);
            s.stereoize = step % 3 == 0 ? 0.0f : 30.0f + static_cast<float> (step);
            s.rotate = step % 4 == 1 ? 0.0f : -40.0f + 6.0f * static_cast<float> (step);
            s.mono = step % 5 == 3;
            s.output = -6.0f + static_cast<float> (step);
            s.soloBand = step == 6 ? 2 : -1;
            s.bandBypass[1] = step == 8;
            s.crossover = { 100.0f + 20.0f * static_cast<float> (step), 900.0f + 50.0f * static_cast<float> (step), 7000.0f };
            const auto from = static_cast<size_t> (step * stepLength);
            p.run (left, right, from, static_cast<size_t> (stepLength));
        }
        Output out { left, right, p.analysis().correlation.load(), {}, {} };
        for (size_t b = 0; b < BandSplit::numBands; ++b)
        {
            out.sideIn[b] = p.analysis().bandSideIn[b].load();
            out.sideOut[b] = p.analysis().bandSideOut[b].load();
        }
        return out;
    }

    bool sameBits (const Signal& a, const Signal& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

using ChainIn = PerInstructionSet;

// Every copy of the chain's code gives the baseline's samples bit for bit, in both phase modes;
// the meters agree to the rounding of their lanes.
TEST_P (ChainIn, GivesTheBaselinesSamples)
{
    for (const bool linearPhase : { true, false })
    {
        SCOPED_TRACE (linearPhase ? "linear phase" : "minimum phase");
        const auto ours = runThroughEveryControl (linearPhase, set());
        const auto baseline = runThroughEveryControl (linearPhase, InstructionSet::baseline);
        EXPECT_TRUE (sameBits (ours.left, baseline.left));
        EXPECT_TRUE (sameBits (ours.right, baseline.right));
        EXPECT_GT (rms (tail (ours.left, 100000)), 0.05) << "the comparison heard signal";
        EXPECT_NEAR (ours.correlation, baseline.correlation, 1e-6f);
        EXPECT_EQ (ours.sideIn, baseline.sideIn);
        EXPECT_EQ (ours.sideOut, baseline.sideOut);
    }
}

DAREDO_PER_INSTRUCTION_SET (ChainIn);
