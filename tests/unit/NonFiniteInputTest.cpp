#include "StereoImager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr double rate = 44100;
    constexpr int blockSize = 512;
    constexpr int burstStart = 20000;
    constexpr int burstLength = 700;
    // The stereoize diffuser's feedback loops (gain 0.6, up to 8.3 ms) ring longest: about a
    // fifth of a second to fall below the tolerance. Crossover filters settle much sooner.
    constexpr int ringing = static_cast<int> (rate / 4);
    constexpr float tolerance = 1.0e-5f;

    struct Run
    {
        juce::AudioBuffer<float> output;
        long nonFiniteSamples = 0;
        long nonFinitePublished = 0;
    };

    bool allPublishedFinite (const StereoImager::Analysis& p)
    {
        bool finite = std::isfinite (p.correlation.load());
        for (size_t b = 0; b < StereoImager::numBands; ++b)
            finite = finite && std::isfinite (p.bandSideIn[b].load()) && std::isfinite (p.bandSideOut[b].load());
        return finite;
    }

    // Noise with every band busy, an uneven stereo image and the analysis running; with
    // `damaged`, a stretch of it is replaced by NaN, +inf and -inf in both channels.
    Run render (bool minimumPhase, bool damaged, int length)
    {
        StereoImager::Settings settings;
        settings.linearPhase = ! minimumPhase;
        settings.width[1] = 160.0f;
        settings.stereoize = 40.0f;
        settings.rotate = 10.0f;
        const juce::ScopedNoDenormals noDenormals;
        StereoImager p;
        p.setSettings (settings);
        p.prepare (rate, blockSize);

        const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() };
        juce::Random random (5);
        Run run;
        run.output.setSize (2, length);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            for (int i = 0; i < n; ++i)
            {
                const float a = random.nextFloat() - 0.5f, b = random.nextFloat() - 0.5f;
                const int t = start + i;
                const bool hit = damaged && t >= burstStart && t < burstStart + burstLength;
                view.setSample (0, i, hit ? poison[t % 3] : a);
                view.setSample (1, i, hit ? poison[(t + 1) % 3] : 0.6f * a + 0.4f * b);
            }
            p.setSettings (settings);
            p.process (view.getWritePointer (0), view.getWritePointer (1), n);
            run.nonFinitePublished += allPublishedFinite (p.analysis()) ? 0 : 1;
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
}

// Linear phase: the damage leaves the output clean and is gone once the latency, one block of
// the splitter and the diffuser's ringing have passed after the last bad sample.
TEST (NonFiniteInput, LinearPhaseStaysFiniteAndRecoversWithinLatencyPlusOneBlock)
{
    const int n = StereoImager::blockLengthForRate (rate);
    const int latency = StereoImager::linearLatencyFor (n);
    const int length = burstStart + burstLength + latency + n + 2 * ringing;
    const auto clean = render (false, false, length);
    const auto damaged = render (false, true, length);

    EXPECT_EQ (damaged.nonFiniteSamples, 0);
    EXPECT_EQ (damaged.nonFinitePublished, 0);
    const int recovered = agreementFrom (clean.output, damaged.output, tolerance);
    EXPECT_LE (recovered, burstStart + burstLength + latency + n + ringing);
    RecordProperty ("recoverySamplesAfterBurst", recovered - (burstStart + burstLength));
}

// Minimum phase: no latency; the damage fades as the filters and the diffuser ring out.
TEST (NonFiniteInput, MinimumPhaseStaysFiniteAndRecoversAsTheFiltersDecay)
{
    const int length = burstStart + burstLength + 2 * ringing;
    const auto clean = render (true, false, length);
    const auto damaged = render (true, true, length);

    EXPECT_EQ (damaged.nonFiniteSamples, 0);
    EXPECT_EQ (damaged.nonFinitePublished, 0);
    const int recovered = agreementFrom (clean.output, damaged.output, tolerance);
    EXPECT_LE (recovered, burstStart + burstLength + ringing);
    RecordProperty ("recoverySamplesAfterBurst", recovered - (burstStart + burstLength));
}
