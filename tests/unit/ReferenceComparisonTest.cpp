#include "ReferenceImager.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Signals;

// The processor's fast paths (block-wise stages, steady smoothers skipped, transforms skipped
// for silent signals, the top band taken as the rest of the delayed input) against the chain
// written the plain way, sample by sample, while every control moves.
namespace
{
    struct Scenario
    {
        const char* name;
        double rate;
        bool linear;
        int seconds10ths;
        // Called before each host block with the block's index.
        std::function<void (TestProcessor&, int)> automate;
    };

    // Block sizes that never line up with the splitter's blocks or with each other.
    constexpr int blockPattern[] = { 512, 1, 37, 2048, 300, 64, 7, 1000 };

    void everythingMoves (TestProcessor& p, int block)
    {
        const float phase = static_cast<float> (block % 16) / 16.0f;
        p.set ("w1", 200.0f * phase);
        p.set ("w3", block % 5 == 0 ? 0.0f : 150.0f);
        p.set ("mix2", 100.0f - 60.0f * phase);
        p.set ("stereoize", block % 7 < 4 ? 60.0f : 0.0f);
        p.set ("rotate", block % 9 < 3 ? 0.0f : -30.0f + 5.0f * static_cast<float> (block % 9));
        p.set ("mono", block % 11 == 10 ? 1.0f : 0.0f);
        p.set ("out", block % 6 == 0 ? -6.0f : 2.5f);
        p.set ("byp4", block % 13 < 2 ? 1.0f : 0.0f);
        p.set ("bypass", block % 29 == 28 ? 1.0f : 0.0f);
        p.processor.soloBand = block % 17 < 3 ? 1 : -1;
        p.processor.focusBand = block % 5 - 1;
    }

    void crossoversMove (TestProcessor& p, int block)
    {
        everythingMoves (p, block);
        p.set ("x1", 60.0f + static_cast<float> ((block * 37) % 300));
        p.set ("x2", 400.0f + static_cast<float> ((block * 211) % 2500));
        p.set ("x3", 2500.0f + static_cast<float> ((block * 977) % 9000));
    }

    void quietThenLoud (TestProcessor& p, int block)
    {
        // Stereoize off for a while lets the synthetic side's transforms stand idle, then it returns.
        p.set ("stereoize", block > 40 && block < 90 ? 0.0f : 35.0f);
    }

    double peakOf (const Signal& s) { return static_cast<double> (peak (s)); }

    void compare (const Scenario& scenario)
    {
        SCOPED_TRACE (scenario.name);
        TestProcessor fast (scenario.rate, { { "phase", scenario.linear ? 0.0f : 1.0f } });
        ReferenceImager plain (fast.processor);
        plain.prepare (scenario.rate);

        const int length = static_cast<int> (scenario.rate * scenario.seconds10ths / 10);
        auto left = noise (length, 11), right = noise (length, 12);
        // Some silence, so that idle signals are skipped and then come back.
        std::fill (left.begin() + length / 3, left.begin() + length / 2, 0.0f);
        std::fill (right.begin() + length / 3, right.begin() + length / 2, 0.0f);
        auto expectedLeft = left, expectedRight = right;

        const int settled = 2 * fast.processor.getLatencySamples();
        juce::MidiBuffer midi;
        int block = 0;
        for (int start = 0; start < length; ++block)
        {
            const int n = std::min (blockPattern[static_cast<size_t> (block) % std::size (blockPattern)], length - start);
            scenario.automate (fast, block);

            const auto at = static_cast<size_t> (start);
            float* channels[] = { left.data() + at, right.data() + at };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            fast.processor.processBlock (buffer, midi);
            plain.process (expectedLeft.data() + at, expectedRight.data() + at, n);

            start += n;

            // The meters, once the output is at full level (until then they measure rounding).
            if (start < settled)
                continue;
            ASSERT_NEAR (fast.processor.correlation.load(), plain.correlation, 1e-4f) << "block " << block;
            for (size_t b = 0; b < 4; ++b)
            {
                ASSERT_NEAR (fast.processor.bandSideIn[b].load(), plain.bandSideIn[b], 1e-4f) << "block " << block;
                ASSERT_NEAR (fast.processor.bandSideOut[b].load(), plain.bandSideOut[b], 1e-4f) << "block " << block;
            }
        }

        // Minimum phase: absolute. Linear phase: relative to the loudest sample.
        const double tolerance = scenario.linear ? 1e-6 * std::max (peakOf (expectedLeft), peakOf (expectedRight)) : 1e-5;
        double worst = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double error = std::max (std::abs (static_cast<double> (left[i] - expectedLeft[i])),
                                           std::abs (static_cast<double> (right[i] - expectedRight[i])));
            worst = std::max (worst, error);
            ASSERT_LE (error, tolerance) << "sample " << i;
        }
        ::testing::Test::RecordProperty (scenario.name, juce::String (worst, 3, true).toStdString());
        EXPECT_GT (peakOf (expectedLeft), 0.05) << "the comparison must not be of silence";
    }
}

TEST (ReferenceComparison, FastPathsMatchThePlainChainSampleBySample)
{
    const Scenario scenarios[] = {
        { "minimum 44.1 kHz, controls moving", 44100, false, 20, everythingMoves },
        { "minimum 96 kHz, crossovers moving", 96000, false, 10, crossoversMove },
        { "minimum 22.05 kHz, short diffuser lines", 22050, false, 10, crossoversMove },
        { "linear 48 kHz, controls moving", 48000, true, 20, everythingMoves },
        { "linear 44.1 kHz, crossovers moving", 44100, true, 15, crossoversMove },
        { "linear 192 kHz, stereoize idle then back", 192000, true, 10, quietThenLoud },
    };
    for (const auto& s : scenarios)
        compare (s);
}
