/*
 * Holds LinkwitzRileyLanes to bit-equal results with JUCE's LinkwitzRileyFilter. The lanes take
 * all channels in one call, while the reference is stepped channel by channel with the same
 * samples. One helper covers a filter type with one or two outputs, and ends by checking the
 * reset.
 */
#include "LinkwitzRileyLanes.h"

#include <gtest/gtest.h>

namespace
{
    using Type = juce::dsp::LinkwitzRileyFilterType;

    // Three independent noise channels through both filters, with the cut-off moving while the
    // state is live, as the crossovers do when the user drags them.
    void expectSameAsFrameworkFilter (Type type, bool twoOutputs)
    {
        // One fewer than the four lanes; the last lane is fed zeros and not compared.
        constexpr int channels = 3;
        const double sampleRate = 48000.0;

        juce::dsp::LinkwitzRileyFilter<float> reference;
        LinkwitzRileyLanes lanes;
        reference.prepare ({ sampleRate, 512, channels });
        lanes.prepare ({ sampleRate, 512, channels });
        reference.setType (type);
        lanes.setType (type);

        juce::Random random (42);
        // The cut-off jumps both up and down, with no reset between, so old state meets new
        // coefficients.
        const float cutoffs[] = { 120.0f, 1000.0f, 9000.0f, 35.5f };
        for (auto cutoff : cutoffs)
        {
            reference.setCutoffFrequency (cutoff);
            lanes.setCutoffFrequency (cutoff);

            for (int i = 0; i < 4000; ++i)
            {
                // Four floats each, aligned to 16 bytes for the lanes' raw loads and stores.
                alignas (16) float in[4] = {}, low[4] = {}, high[4] = {};
                for (int c = 0; c < channels; ++c)
                    in[c] = random.nextFloat() * 2.0f - 1.0f;

                const auto input = LinkwitzRileyLanes::Lanes::fromRawArray (in);
                if (twoOutputs)
                {
                    LinkwitzRileyLanes::Lanes outLow, outHigh;
                    lanes.processSample (input, outLow, outHigh);
                    outLow.copyToRawArray (low);
                    outHigh.copyToRawArray (high);
                }
                else
                {
                    // The single output lands in low whatever the type, even for a high-pass.
                    lanes.processSample (input).copyToRawArray (low);
                }

                for (int c = 0; c < channels; ++c)
                {
                    if (twoOutputs)
                    {
                        float expectedLow = 0, expectedHigh = 0;
                        // Each call advances the reference's state, so it must happen exactly once
                        // per channel and sample.
                        reference.processSample (c, in[c], expectedLow, expectedHigh);
                        ASSERT_EQ (low[c], expectedLow) << "cut-off " << cutoff << " sample " << i << " channel " << c;
                        ASSERT_EQ (high[c], expectedHigh) << "cut-off " << cutoff << " sample " << i << " channel " << c;
                    }
                    else
                    {
                        ASSERT_EQ (low[c], reference.processSample (c, in[c])) << "cut-off " << cutoff << " sample " << i << " channel " << c;
                    }
                }
            }
        }

        reference.reset();
        lanes.reset();
        alignas (16) float impulse[4] = { 1.0f, 1.0f, 1.0f, 0.0f }, out[4] = {};
        // State left over from the noise would show in the very first output sample. Only lane 0
        // is compared.
        lanes.processSample (LinkwitzRileyLanes::Lanes::fromRawArray (impulse)).copyToRawArray (out);
        EXPECT_EQ (out[0], reference.processSample (0, 1.0f)) << "reset clears the state as the framework's does";
    }
}

TEST (LinkwitzRileyLanes, MatchesTheFrameworkFilterSampleForSample)
{
    // A failed ASSERT leaves only the helper, so the remaining types are still tested.
    expectSameAsFrameworkFilter (Type::lowpass, true);
    expectSameAsFrameworkFilter (Type::lowpass, false);
    expectSameAsFrameworkFilter (Type::highpass, false);
    expectSameAsFrameworkFilter (Type::allpass, false);
}
