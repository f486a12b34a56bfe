#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    constexpr double rate = 44100;
    constexpr int blockSize = 512;
    // The stereoize diffuser's feedback loops (gain 0.6, up to 8.3 ms) ring longest: about a
    // fifth of a second to fall below the tolerance. Crossover filters settle much sooner.
    constexpr int ringing = static_cast<int> (rate / 4);
    constexpr float tolerance = 1.0e-5f;

    using Frame = std::pair<float, float>;

    // What replaces the input over a stretch of samples.
    struct Damage
    {
        const char* name;
        int start, length;
        Frame (*frame) (int t);
    };

    Frame nanAndInfinities (int t)
    {
        const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() };
        return { poison[t % 3], poison[(t + 1) % 3] };
    }

    // Finite, but the sum or difference of the two channels is not.
    Frame hugeTwice (int t) { return { 2e38f, t % 2 == 0 ? 2e38f : -2e38f }; }
    Frame hugeAlternating (int t) { return { t % 2 == 0 ? 1.2e38f : -1.2e38f, (t / 2) % 2 == 0 ? 1.2e38f : -1.2e38f }; }
    Frame nearLargest (int) { return { 3.4e38f, 3.4e38f }; }

    const Damage nanBurst { "NanAndInfinityBurst", 20000, 700, nanAndInfinities };
    const Damage hugeOnce { "PlusMinus2e38Once", 20000, 2, hugeTwice };
    const Damage hugeBurst { "Alternating1point2e38", 20000, 700, hugeAlternating };
    const Damage hugeBlock { "WholeBlockAt3point4e38", 40 * blockSize, blockSize, nearLargest };

    struct Settings
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
    };

    // Every band busy, an uneven stereo image and the analysis running.
    const Settings busy { "Busy", { { "w2", 160.0f }, { "stereoize", 40.0f }, { "rotate", 10.0f } } };
    // The stages after the bands at their most: rotation, mono fold and +12 dB.
    const Settings stereoizeOff { "StereoizeOffLoud",
                                  { { "w2", 200.0f }, { "stereoize", 0.0f }, { "rotate", 45.0f }, { "mono", 1.0f }, { "out", 12.0f } } };
    const Settings bypassOn { "BypassOn", { { "w2", 160.0f }, { "stereoize", 40.0f }, { "bypass", 1.0f } } };

    struct Row
    {
        Damage damage;
        bool minimumPhase;
        Settings settings;
    };

    struct Run
    {
        juce::AudioBuffer<float> output;
        long nonFiniteSamples = 0;
        long nonFinitePublished = 0;
    };

    bool allPublishedFinite (const StereoProcessor& p)
    {
        bool finite = std::isfinite (p.correlation.load());
        for (size_t b = 0; b < StereoImager::numBands; ++b)
            finite = finite && std::isfinite (p.bandSideIn[b].load()) && std::isfinite (p.bandSideOut[b].load());
        for (size_t i = 0; i < StereoImager::scopeSize; ++i)
            finite = finite && std::isfinite (p.scopeL[i].load()) && std::isfinite (p.scopeR[i].load());
        return finite;
    }

    // Noise with a stretch replaced as `damage` says (none without it).
    Run render (const Row& row, bool damaged, int length)
    {
        StereoProcessor p;
        auto set = [&p] (const char* id, float plain) {
            auto* parameter = p.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };
        set ("phase", row.minimumPhase ? 1.0f : 0.0f);
        for (const auto& [id, value] : row.settings.values)
            set (id, value);
        p.prepareToPlay (rate, blockSize);

        const auto& damage = row.damage;
        juce::Random random (5);
        Run run;
        run.output.setSize (2, length);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            for (int i = 0; i < n; ++i)
            {
                const float a = random.nextFloat() - 0.5f, b = random.nextFloat() - 0.5f;
                const int t = start + i;
                const bool hit = damaged && t >= damage.start && t < damage.start + damage.length;
                const auto frame = hit ? damage.frame (t) : Frame { a, 0.6f * a + 0.4f * b };
                view.setSample (0, i, frame.first);
                view.setSample (1, i, frame.second);
            }
            // The focus band moves, so that the scope shows bands as well as the output.
            p.focusBand = (start / blockSize) % 5 - 1;
            p.processBlock (view, midi);
            run.nonFinitePublished += allPublishedFinite (p) ? 0 : 1;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    run.nonFiniteSamples += std::isfinite (view.getSample (c, i)) ? 0 : 1;
                    run.output.setSample (c, start + i, view.getSample (c, i));
                }
        }
        return run;
    }

    // The first sample from which on the two renders agree to within `limit`.
    int agreementFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float limit)
    {
        for (int i = a.getNumSamples(); --i >= 0;)
            for (int c = 0; c < 2; ++c)
                if (std::abs (a.getSample (c, i) - b.getSample (c, i)) > limit)
                    return i + 1;
        return 0;
    }

    class NonFiniteInput : public ::testing::TestWithParam<Row>
    {
    };
}

// No input value, finite or not, makes any output or published value non-finite, and the damage
// is gone once the latency, one block of the linear-phase splitter and the diffuser's ringing
// have passed after the last bad sample (in minimum phase: once the filters have rung out).
TEST_P (NonFiniteInput, StaysFiniteAndRecovers)
{
    const auto& row = GetParam();
    const int n = StereoImager::blockLengthForRate (rate);
    const int settle = row.minimumPhase ? 0 : StereoImager::linearLatencyFor (n) + n;
    const int damageEnd = row.damage.start + row.damage.length;
    const int length = damageEnd + settle + 2 * ringing;
    const auto clean = render (row, false, length);
    const auto damaged = render (row, true, length);

    EXPECT_EQ (damaged.nonFiniteSamples, 0);
    EXPECT_EQ (damaged.nonFinitePublished, 0);
    const int recovered = agreementFrom (clean.output, damaged.output, tolerance);
    EXPECT_LE (recovered, damageEnd + settle + ringing);
    RecordProperty ("recoverySamplesAfterDamage", recovered - damageEnd);
}

INSTANTIATE_TEST_SUITE_P (
    Rows, NonFiniteInput,
    ::testing::Values (Row { nanBurst, false, busy }, Row { nanBurst, true, busy }, Row { hugeOnce, false, stereoizeOff },
                       Row { hugeOnce, true, stereoizeOff }, Row { hugeOnce, false, bypassOn }, Row { hugeOnce, true, bypassOn },
                       Row { hugeBurst, false, stereoizeOff }, Row { hugeBurst, true, stereoizeOff },
                       Row { hugeBurst, false, bypassOn }, Row { hugeBurst, true, bypassOn },
                       Row { hugeBlock, false, stereoizeOff }, Row { hugeBlock, true, stereoizeOff },
                       Row { hugeBlock, false, bypassOn }, Row { hugeBlock, true, bypassOn }),
    [] (const ::testing::TestParamInfo<Row>& row) {
        return std::string (row.param.damage.name) + (row.param.minimumPhase ? "Minimum" : "Linear") + row.param.settings.name;
    });
