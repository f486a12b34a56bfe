/*
 * Checks latency, bypass and stereo width by sound alone, through whichever host supplies
 * loadHostedPlugin(). The fixture loads one instance per test; a test sets parameters or the
 * host's bypass, runs audio so that latency() has a processed block to report on, then compares
 * the returned samples with what the input predicts. Processing happens in place, so a test that
 * needs its input later works on copies. In linear-phase mode the output trails the input by 6144
 * frames, so buffers are longer and comparisons are shifted or start later by that much.
 */
#include "HostSignals.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
    constexpr int defaultLatency = 6144; // linear-phase mode at 48 kHz
    constexpr int settleFrames = 4096;   // well past every 30 ms parameter ramp

    // Expects b to be at least as long as a. A start at or past the end of a gives 0, and so do
    // two silent signals, so the width tests assert a minimum peak before they trust a small
    // difference.
    float largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from)
    {
        float result = 0.0f;
        for (size_t i = from; i < a.size(); ++i)
            result = std::max (result, std::abs (a[i] - b[i]));
        return result;
    }

    float peak (const std::vector<float>& signal, size_t from)
    {
        float result = 0.0f;
        for (size_t i = from; i < signal.size(); ++i)
            result = std::max (result, std::abs (signal[i]));
        return result;
    }

    // Compares neighbouring samples to find clicks: a jump shows up as a step far above what the
    // waveform itself makes. Fewer than two samples give 0.
    float largestStep (const std::vector<float>& signal)
    {
        float result = 0.0f;
        for (size_t i = 1; i < signal.size(); ++i)
            result = std::max (result, std::abs (signal[i] - signal[i - 1]));
        return result;
    }

    class HostedAudio : public ::testing::Test
    {
    protected:
        // A fatal failure here keeps the test body from running, so the tests can use the pointer
        // without a check.
        void SetUp() override
        {
            plugin = loadHostedPlugin();
            ASSERT_NE (plugin, nullptr);
        }

        // Gives the plug-in blocks in which to take up changed parameters or bypass; the output is
        // thrown away.
        void processSilence (size_t length)
        {
            std::vector<float> left (length), right (length);
            plugin->process (left, right);
        }

        // Switches the host's bypass on and off every few blocks while processing.
        void processToggling (std::vector<float>& left, std::vector<float>& right)
        {
            // 2560 frames, shorter than the 6144 frames of latency, so the bypass switches while
            // audio from earlier stretches is still on its way through the delay.
            constexpr size_t stretch = 5 * HostedPlugin::blockSize;
            for (size_t start = 0, stretchIndex = 0; start < left.size(); start += stretch, ++stretchIndex)
            {
                plugin->setHostBypass (stretchIndex % 2 == 1);
                // The last stretch may be shorter: 36864 frames make 14 full stretches and one of
                // 1024.
                const auto end = static_cast<std::ptrdiff_t> (std::min (start + stretch, left.size()));
                const auto from = static_cast<std::ptrdiff_t> (start);
                // process() takes whole vectors, so each stretch is copied out and its result
                // copied back to the same place.
                std::vector<float> partLeft (left.begin() + from, left.begin() + end), partRight (right.begin() + from, right.begin() + end);
                plugin->process (partLeft, partRight);
                std::copy (partLeft.begin(), partLeft.end(), left.begin() + from);
                std::copy (partRight.begin(), partRight.end(), right.begin() + from);
            }
        }

        std::unique_ptr<HostedPlugin> plugin;
    };
}

TEST_F (HostedAudio, ReportsLinearPhaseLatencyUntilMinimumPhaseIsChosen)
{
    processSilence (HostedPlugin::blockSize);
    EXPECT_EQ (plugin->latency(), defaultLatency);

    plugin->setParameter ("phase", 1.0f);
    processSilence (2 * HostedPlugin::blockSize);
    EXPECT_EQ (plugin->latency(), 0);

    plugin->setParameter ("phase", 0.0f);
    processSilence (2 * HostedPlugin::blockSize);
    EXPECT_EQ (plugin->latency(), defaultLatency);
}

// Hosts keep compensating the reported latency while their bypass switches the plug-in off,
// so the dry signal has to keep it as well. The output 12 dB down tells the two apart.
TEST_F (HostedAudio, ImpulseLeavesExactlyTheReportedLatencyLaterWhetherOnOrHostBypassed)
{
    plugin->setParameter ("out", -12.0f);
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "host bypass" : "on");
        plugin->setHostBypass (bypassed);
        processSilence (HostedPlugin::blockSize);
        const auto reported = static_cast<size_t> (plugin->latency());
        EXPECT_EQ (reported, static_cast<size_t> (defaultLatency));

        constexpr size_t impulseAt = 1000;
        // Puts the expected peak at 1000 + 6144 = 7144 in 11240 frames, so a late arrival would
        // still be seen. The zeros after the impulse outlast the latency, which clears the delay
        // before the bypassed pass.
        std::vector<float> left (impulseAt + reported + 4096), right (left.size());
        left[impulseAt] = 1.0f;
        right[impulseAt] = 1.0f;
        plugin->process (left, right);

        for (const auto* channel : { &left, &right })
        {
            // Compares magnitudes, so an inverted impulse is found too and then fails the signed
            // level check below.
            const auto loudest = std::max_element (channel->begin(), channel->end(),
                                                   [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (static_cast<size_t> (loudest - channel->begin()), impulseAt + reported);
            // -12 dB is a gain of 10^(-12/20) = 0.2512; the bypassed signal keeps its full level.
            EXPECT_NEAR (*loudest, bypassed ? 1.0f : 0.2512f, 1.0e-3f);
        }
    }
}

// At neutral settings the processed signal is the input delayed by the latency, as is the
// bypassed one: switching between them during playback must leave exactly that, with no
// jump in time and nothing played twice.
TEST_F (HostedAudio, TogglingHostBypassNeitherJumpsNorRepeatsAudio)
{
    processSilence (HostedPlugin::blockSize);
    const auto reported = static_cast<size_t> (plugin->latency());
    const auto input = hostNoise (reported + 60 * HostedPlugin::blockSize, 5);
    auto left = input, right = input;
    processToggling (left, right);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // The delay holds only silence at first, so the first 6144 output samples are zero and
        // output sample 6144 is input sample 0.
        const float expected = i < reported ? 0.0f : input[i - reported];
        ASSERT_NEAR (left[i], expected, 1.0e-4f) << "sample " << i;
        ASSERT_NEAR (right[i], expected, 1.0e-4f) << "sample " << i;
    }
}

// With the processed signal 12 dB below the dry one, a hard switch would step by three
// quarters of the amplitude; each switch has to fade instead.
TEST_F (HostedAudio, TogglingHostBypassDoesNotClick)
{
    plugin->setParameter ("out", -12.0f);
    processSilence (HostedPlugin::blockSize);
    const auto reported = static_cast<size_t> (plugin->latency());

    std::vector<float> input (reported + 60 * HostedPlugin::blockSize);
    // At 100 Hz and amplitude 0.5 neighbouring samples differ by at most about 0.0065. A hard
    // switch at a crest would step by about 0.37, far over the limit of twice the input's step.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 100.0 * static_cast<double> (i) / HostedPlugin::sampleRate));
    auto left = input, right = input;
    processToggling (left, right);

    // The processed signal reaches only about 0.126, so a peak above 0.45 proves that the bypass
    // really took effect.
    ASSERT_GT (peak (left, reported), 0.45f) << "the dry signal must have played";
    const float inputStep = largestStep (input);
    EXPECT_LT (largestStep (left), 2.0f * inputStep);
    EXPECT_LT (largestStep (right), 2.0f * inputStep);
}

// The channels start as different noise, so they can match at the output only if the widths remove
// what differs between them.
TEST_F (HostedAudio, AllWidthsAtZeroMakeLeftEqualRight)
{
    for (const char* id : { "w1", "w2", "w3", "w4" })
        plugin->setParameter (id, 0.0f);

    // 18432 frames, of which only the last 8192 are compared, once the latency and the parameter
    // ramps have passed.
    const size_t length = defaultLatency + settleFrames + 8192;
    auto left = hostNoise (length, 1);
    auto right = hostNoise (length, 2);
    plugin->process (left, right);

    const size_t from = defaultLatency + settleFrames;
    ASSERT_GT (peak (left, from), 0.05f) << "the output must carry the signal";
    EXPECT_LT (largestDifference (left, right, from), 1.0e-5f);
}

// Unequal band widths have nothing to scale when both channels are the same, so any difference at
// the output would have been made by the plug-in itself.
TEST_F (HostedAudio, MonoInputStaysMonoWithoutStereoize)
{
    plugin->setParameter ("w2", 200.0f);
    plugin->setParameter ("w4", 0.0f);
    plugin->setParameter ("stereoize", 0.0f);

    const size_t length = defaultLatency + settleFrames + 8192;
    auto left = hostNoise (length, 3);
    auto right = left;
    plugin->process (left, right);

    const size_t from = defaultLatency + settleFrames;
    ASSERT_GT (peak (left, from), 0.05f) << "the output must carry the signal";
    EXPECT_LT (largestDifference (left, right, from), 1.0e-5f);
}
