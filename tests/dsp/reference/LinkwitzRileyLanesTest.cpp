/*
 * Feeds the same seeded noise to LinkwitzRileyLanes and to juce::dsp::LinkwitzRileyFilter and
 * demands exactly equal floats, with no tolerance. The reference takes one channel per call and
 * the lanes take all channels of a sample in one call, so each step runs the lanes once and then
 * the reference channel by channel. Filter state carries over from one cut-off to the next and is
 * cleared once, at the end of a run.
 */
#include "dsp/LinkwitzRileyLanes.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

// The minimum-phase split's filters compute what the framework's Linkwitz-Riley filter computes,
// bit for bit: the framework's filter is the reference.
namespace
{
    using Type = LinkwitzRileyLanes::Type;
    using FrameworkType = juce::dsp::LinkwitzRileyFilterType;

    // Three independent noise channels through both filters, with the cut-off moving while the
    // state is live, as the crossovers do when the user drags them.
    void expectSameAsFrameworkFilter (Type type, FrameworkType frameworkType, bool twoOutputs)
    {
        constexpr int channels = 3;
        const double sampleRate = 48000.0;

        juce::dsp::LinkwitzRileyFilter<float> reference;
        LinkwitzRileyLanes lanes;
        reference.prepare ({ sampleRate, 512, channels });
        lanes.prepare (sampleRate);
        reference.setType (frameworkType);
        lanes.setType (type);

        // The fixed seed gives each run the same noise, so a mismatch comes back at the same
        // sample.
        juce::Random random (42);
        const float cutoffs[] = { 120.0f, 1000.0f, 9000.0f, 35.5f };
        for (auto cutoff : cutoffs)
        {
            reference.setCutoffFrequency (cutoff);
            lanes.setCutoffFrequency (cutoff);

            for (int i = 0; i < 4000; ++i)
            {
                // The noise fills the first three lanes; the fourth stays at zero and is not
                // compared.
                float in[4] = {}, low[4] = {}, high[4] = {};
                for (int c = 0; c < channels; ++c)
                    in[c] = random.nextFloat() * 2.0f - 1.0f;

                const auto input = LinkwitzRileyLanes::Lanes::of (in[0], in[1], in[2], in[3]);
                if (twoOutputs)
                {
                    LinkwitzRileyLanes::Lanes outLow, outHigh;
                    lanes.processSample (input, outLow, outHigh);
                    outLow.copyTo (low);
                    outHigh.copyTo (high);
                }
                else
                {
                    lanes.processSample (input).copyTo (low);
                }

                for (int c = 0; c < channels; ++c)
                {
                    if (twoOutputs)
                    {
                        float expectedLow = 0, expectedHigh = 0;
                        reference.processSample (c, in[c], expectedLow, expectedHigh);
                        ASSERT_EQ (low[c], expectedLow) << "cut-off " << cutoff << " sample " << i << " channel " << c;
                        ASSERT_EQ (high[c], expectedHigh) << "cut-off " << cutoff << " sample " << i << " channel " << c;
                    }
                    else
                    {
                        // ASSERT_EQ evaluates its arguments once, so the reference advances by one
                        // sample per channel, in step with the lanes.
                        ASSERT_EQ (low[c], reference.processSample (c, in[c])) << "cut-off " << cutoff << " sample " << i << " channel " << c;
                    }
                }
            }
        }

        // By now both filters have run through 16000 samples, 4 cut-offs of 4000 each, so state
        // left behind by either reset could show in the next output.
        reference.reset();
        lanes.reset();
        float out[4] = {};
        lanes.processSample (LinkwitzRileyLanes::Lanes::of (1.0f, 1.0f, 1.0f)).copyTo (out);
        EXPECT_EQ (out[0], reference.processSample (0, 1.0f)) << "reset clears the state as the framework's does";
    }
}

TEST (LinkwitzRileyLanes, MatchesTheFrameworkFilterSampleForSample)
{
    // A failed ASSERT leaves only the helper it stands in, so the calls below still run.
    expectSameAsFrameworkFilter (Type::lowpass, FrameworkType::lowpass, true);
    expectSameAsFrameworkFilter (Type::lowpass, FrameworkType::lowpass, false);
    expectSameAsFrameworkFilter (Type::highpass, FrameworkType::highpass, false);
    expectSameAsFrameworkFilter (Type::allpass, FrameworkType::allpass, false);
}
