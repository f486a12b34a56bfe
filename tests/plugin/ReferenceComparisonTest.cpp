#include "ReferenceImager.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Signals;

// The processor's fast paths (block-wise stages, steady smoothers skipped, transforms skipped
// for silent signals, the top band taken as the rest of the delayed input) against the chain
// written the plain way, sample by sample, while every control moves.
namespace
{
    // The host prepares both chains afresh before this block, and the comparison carries on.
    struct Restart
    {
        int block;
        double rate;
        int maximumBlockSize;
    };

    void silenceInTheMiddle (Signal& left, Signal& right)
    {
        // Idle signals are skipped, and then come back.
        for (auto* s : { &left, &right })
            std::fill (s->begin() + static_cast<std::ptrdiff_t> (s->size() / 3), s->begin() + static_cast<std::ptrdiff_t> (s->size() / 2), 0.0f);
    }

    // Live all through: a chain's state is never left to die away before it matters.
    void uninterrupted (Signal&, Signal&) {}

    struct Scenario
    {
        const char* name;
        double rate;
        bool linear;
        int seconds10ths;
        // Called before each host block with the block's index.
        std::function<void (TestProcessor&, int)> automate;
        // Makes the scenario's input out of two independent noises.
        std::function<void (Signal& left, Signal& right)> shape = silenceInTheMiddle;
        std::vector<Restart> restarts = {};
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

    void phaseFlips (TestProcessor& p, int block)
    {
        everythingMoves (p, block);
        // Linear, minimum for a third of a second, linear again for four linear blocks, then
        // minimum again (with the filters' state from the first time to forget). Each switch
        // lands inside a linear block.
        p.set ("phase", (block >= 30 && block < 60) || block >= 95 ? 1.0f : 0.0f);
    }

    void stereoizeInStretches (TestProcessor& p, int block)
    {
        everythingMoves (p, block);
        // Off long enough for the synthetic side to stay silent over more than two linear blocks.
        p.set ("stereoize", (block / 40) % 2 == 0 ? 50.0f : 0.0f);
    }

    void mirroredStretches (Signal& left, Signal& right)
    {
        // Stereo, then left = right (no side at all), a moment of stereo, left = -right (no mid:
        // the synthetic side only rings out), stereo again. Each stretch is longer than two
        // linear blocks, so the missing signal's transforms stand idle and then return.
        const auto at = [&left] (double fraction) { return static_cast<size_t> (fraction * static_cast<double> (left.size())); };
        for (size_t i = at (0.2); i < at (0.5); ++i)
            right[i] = left[i];
        for (size_t i = at (0.55); i < at (0.9); ++i)
            right[i] = -left[i];
    }

    double peakOf (const Signal& s) { return static_cast<double> (peak (s)); }

    // The largest difference between any of the processor's meters and the reference's.
    float meterError (const StereoProcessor& fast, const ReferenceImager& plain)
    {
        float error = std::abs (fast.correlation.load() - plain.correlation);
        for (size_t b = 0; b < BandSplit::numBands; ++b)
            error = std::max ({ error, std::abs (fast.bandSideIn[b].load() - plain.bandSideIn[b]),
                                std::abs (fast.bandSideOut[b].load() - plain.bandSideOut[b]) });
        return error;
    }

    void compare (const Scenario& scenario)
    {
        SCOPED_TRACE (scenario.name);
        TestProcessor fast (scenario.rate, { { "phase", scenario.linear ? 0.0f : 1.0f } });
        ReferenceImager plain (fast.processor);
        plain.prepare (scenario.rate);

        const int length = static_cast<int> (scenario.rate * scenario.seconds10ths / 10);
        auto left = noise (length, 11), right = noise (length, 12);
        scenario.shape (left, right);
        auto expectedLeft = left, expectedRight = right;

        // The meters, once the output is at full level (until then they measure rounding). They
        // differ by a float's last bit at most: 6e-8 in every scenario.
        int settled = 2 * fast.processor.getLatencySamples();
        float worstMeter = 0.0f;
        juce::MidiBuffer midi;
        int block = 0;
        for (int start = 0; start < length; ++block)
        {
            const int n = std::min (blockPattern[static_cast<size_t> (block) % std::size (blockPattern)], length - start);
            scenario.automate (fast, block);
            for (const auto& restart : scenario.restarts)
                if (restart.block == block)
                {
                    fast.processor.prepareToPlay (restart.rate, restart.maximumBlockSize);
                    plain.prepare (restart.rate);
                    settled = start + 2 * fast.processor.getLatencySamples();
                }

            const auto at = static_cast<size_t> (start);
            float* channels[] = { left.data() + at, right.data() + at };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            fast.processor.processBlock (buffer, midi);
            plain.process (expectedLeft.data() + at, expectedRight.data() + at, n);

            start += n;
            if (start < settled)
                continue;
            const float error = meterError (fast.processor, plain);
            worstMeter = std::max (worstMeter, error);
            ASSERT_LE (error, 1e-6f) << "block " << block;
        }

        // Rounding, with some room for the order of the sums to change. Minimum phase, absolute:
        // at worst 2.4e-7 in every scenario. Linear phase, relative to the loudest sample, as the
        // transforms' rounding grows with the signal: at worst 6.1e-7 (192 kHz), 4.5e-7 elsewhere.
        const double loudest = std::max (peakOf (expectedLeft), peakOf (expectedRight));
        const double tolerance = scenario.linear ? 1e-6 * loudest : 1e-6;
        double worst = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double error = std::max (std::abs (static_cast<double> (left[i] - expectedLeft[i])),
                                           std::abs (static_cast<double> (right[i] - expectedRight[i])));
            worst = std::max (worst, error);
            ASSERT_LE (error, tolerance) << "sample " << i;
        }
        auto record = [&scenario] (const char* what, double value) {
            ::testing::Test::RecordProperty (std::string (scenario.name) + ": " + what, juce::String (value, 3, true).toStdString());
        };
        record ("worst error", worst);
        record ("peak", loudest);
        record ("worst meter error", static_cast<double> (worstMeter));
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
        { "44.1 kHz, linear to minimum and back, twice", 44100, true, 14, phaseFlips, uninterrupted },
        { "linear 48 kHz, mid or side silent for long stretches", 48000, true, 12, stereoizeInStretches, mirroredStretches },
        { "minimum 44.1 kHz, mid or side silent for long stretches", 44100, false, 12, stereoizeInStretches, mirroredStretches },
        { "linear 48 kHz, prepared again for larger blocks", 48000, true, 12, everythingMoves, silenceInTheMiddle, { { 50, 48000, 4096 } } },
        { "linear 44.1 kHz, prepared again at 96 kHz", 44100, true, 12, everythingMoves, silenceInTheMiddle, { { 40, 96000, 512 } } },
        { "minimum 48 kHz, prepared again at 44.1 kHz", 48000, false, 12, everythingMoves, silenceInTheMiddle, { { 40, 44100, 512 } } },
    };
    for (const auto& s : scenarios)
        compare (s);
}
