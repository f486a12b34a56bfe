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

    class HostedAudio : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin = loadHostedPlugin();
            ASSERT_NE (plugin, nullptr);
        }

        void processSilence (size_t length)
        {
            std::vector<float> left (length), right (length);
            plugin->process (left, right);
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

TEST_F (HostedAudio, ImpulseLeavesExactlyTheReportedLatencyLater)
{
    processSilence (HostedPlugin::blockSize);
    const auto reported = static_cast<size_t> (plugin->latency());

    constexpr size_t impulseAt = 1000;
    std::vector<float> left (impulseAt + reported + 4096), right (left.size());
    left[impulseAt] = 1.0f;
    right[impulseAt] = 1.0f;
    plugin->process (left, right);

    for (const auto* channel : { &left, &right })
    {
        const auto loudest = std::max_element (channel->begin(), channel->end(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (static_cast<size_t> (loudest - channel->begin()), impulseAt + reported);
        EXPECT_NEAR (*loudest, 1.0f, 1.0e-3f);
    }
}

TEST_F (HostedAudio, AllWidthsAtZeroMakeLeftEqualRight)
{
    for (const char* id : { "w1", "w2", "w3", "w4" })
        plugin->setParameter (id, 0.0f);

    const size_t length = defaultLatency + settleFrames + 8192;
    auto left = hostNoise (length, 1);
    auto right = hostNoise (length, 2);
    plugin->process (left, right);

    const size_t from = defaultLatency + settleFrames;
    ASSERT_GT (peak (left, from), 0.05f) << "the output must carry the signal";
    EXPECT_LT (largestDifference (left, right, from), 1.0e-5f);
}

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
