#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>

using namespace Signals;

// The host's own bypass switch (the framework calls processBlockBypassed for it): the dry signal
// keeps the reported latency, and switching during playback neither jumps nor clicks.
namespace
{
    struct Mode
    {
        const char* name;
        bool minimumPhase;
        int hostBlock; // prepared for 512; a longer block than that is handled in parts
    };

    class HostBypassSwitch : public ::testing::TestWithParam<Mode>
    {
    protected:
        // Processes in host blocks, each one host-bypassed when `bypassed` says so for its index.
        void run (TestProcessor& p, Signal& left, Signal& right, const std::function<bool (int)>& bypassed)
        {
            juce::MidiBuffer midi;
            const auto block = static_cast<size_t> (GetParam().hostBlock);
            for (size_t start = 0, index = 0; start < left.size(); start += block, ++index)
            {
                const int n = static_cast<int> (std::min (left.size() - start, block));
                float* channels[] = { left.data() + start, right.data() + start };
                juce::AudioBuffer<float> buffer (channels, 2, n);
                if (bypassed (static_cast<int> (index)))
                    p.processor.processBlockBypassed (buffer, midi);
                else
                    p.processor.processBlock (buffer, midi);
            }
        }

        static float phase() { return GetParam().minimumPhase ? 1.0f : 0.0f; }

        static float largestStep (const Signal& s)
        {
            float result = 0.0f;
            for (size_t i = 1; i < s.size(); ++i)
                result = std::max (result, std::abs (s[i] - s[i - 1]));
            return result;
        }
    };
}

TEST_P (HostBypassSwitch, ImpulseLeavesExactlyTheReportedLatencyLaterWhetherOnOrOff)
{
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "host bypass" : "on");
        TestProcessor p (44100.0, { { "phase", phase() } });
        const int latency = p.processor.getLatencySamples();
        constexpr int impulseAt = 1000;
        auto left = impulse (impulseAt + latency + 8192, impulseAt), right = left;
        run (p, left, right, [bypassed] (int) { return bypassed; });

        EXPECT_EQ (onsetOf (left), impulseAt + latency);
        EXPECT_EQ (onsetOf (right), impulseAt + latency);
        if (bypassed)
        {
            EXPECT_EQ (left, impulse (static_cast<int> (left.size()), impulseAt + latency)) << "the dry signal, exactly";
            EXPECT_EQ (right, left);
        }
    }
}

// Whatever the switching, the output is the processed signal while on, the dry one delayed by
// the latency while bypassed, and a blend of the two for the 5 ms after each switch: nothing
// jumps, nothing plays twice, nothing stale comes back.
TEST_P (HostBypassSwitch, TogglingNeitherJumpsNorRepeatsAudio)
{
    TestProcessor p (44100.0, { { "phase", phase() } }), alwaysOn (44100.0, { { "phase", phase() } });
    const int latency = p.processor.getLatencySamples();
    const auto inputLeft = noise (latency + 100000, 11), inputRight = noise (latency + 100000, 12);
    auto bypassedIn = [] (int block) { return (block / 7) % 2 == 1; };
    auto left = inputLeft, right = inputRight;
    run (p, left, right, bypassedIn);
    auto processedLeft = inputLeft, processedRight = inputRight;
    run (alwaysOn, processedLeft, processedRight, [] (int) { return false; });

    constexpr size_t fadeLength = 220; // 5 ms
    const auto block = static_cast<size_t> (GetParam().hostBlock);
    size_t lastSwitch = 0;
    int switches = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto index = static_cast<int> (i / block);
        const bool bypassed = bypassedIn (index);
        if (i % block == 0 && index > 0 && bypassed != bypassedIn (index - 1))
        {
            lastSwitch = i;
            ++switches;
        }
        const bool settled = switches == 0 || i - lastSwitch >= fadeLength;
        for (auto [out, input, processed] : { std::tuple (&left, &inputLeft, &processedLeft), std::tuple (&right, &inputRight, &processedRight) })
        {
            const float dry = i < static_cast<size_t> (latency) ? 0.0f : (*input)[i - static_cast<size_t> (latency)];
            const float wet = (*processed)[i];
            if (settled)
            {
                ASSERT_NEAR ((*out)[i], bypassed ? dry : wet, 1.0e-5f) << "sample " << i;
            }
            else
            {
                ASSERT_GE ((*out)[i], std::min (dry, wet) - 1.0e-5f) << "sample " << i << ", fading";
                ASSERT_LE ((*out)[i], std::max (dry, wet) + 1.0e-5f) << "sample " << i << ", fading";
            }
        }
    }
    EXPECT_GE (switches, 4);
    if (GetParam().minimumPhase)
    {
        EXPECT_GT (maxDifference (processedLeft, inputLeft), 0.1f) << "the processed signal is not the dry one";
    }
}

// The processed signal 12 dB below the dry one: a hard switch would step by three quarters of
// the amplitude. Leaving the bypass also plays nothing stale from before it.
TEST_P (HostBypassSwitch, TogglingFadesInsteadOfClicking)
{
    TestProcessor p (44100.0, { { "phase", phase() }, { "out", -12.0f } });
    const auto input = sine (100.0, 44100.0, p.processor.getLatencySamples() + 100000);
    auto left = input, right = input;
    run (p, left, right, [] (int index) { return (index / 5) % 2 == 1; });

    const float inputStep = largestStep (input);
    EXPECT_LT (largestStep (left), 1.5f * inputStep);
    EXPECT_LT (largestStep (right), 1.5f * inputStep);
    RecordProperty ("largestStepOverInputStep", std::to_string (largestStep (left) / inputStep));
}

// Before any prepare there is nothing to run: either call returns at once, in either phase mode
// (a minimum-phase state restored before the prepare once hung on the empty diffuser).
TEST_P (HostBypassSwitch, ProcessingBeforePrepareReturnsAndPassesTheAudio)
{
    StereoProcessor source;
    source.apvts.getParameter ("phase")->setValueNotifyingHost (phase());
    juce::MemoryBlock state;
    source.getStateInformation (state);

    auto processor = std::make_shared<StereoProcessor>();
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto input = noise (GetParam().hostBlock, 12);
    auto output = std::make_shared<std::array<Signal, 4>>();

    // On a thread of its own, so that a call that never returns fails the test instead of hanging it.
    std::promise<void> finished;
    auto done = finished.get_future();
    std::thread ([processor, output, input, finished = std::move (finished)]() mutable {
        juce::MidiBuffer midi;
        for (size_t call = 0; call < 2; ++call)
        {
            auto& left = (*output)[2 * call];
            auto& right = (*output)[2 * call + 1];
            left = input;
            right = input;
            float* channels[] = { left.data(), right.data() };
            juce::AudioBuffer<float> buffer (channels, 2, static_cast<int> (input.size()));
            if (call == 0)
                processor->processBlock (buffer, midi);
            else
                processor->processBlockBypassed (buffer, midi);
        }
        finished.set_value();
    }).detach();

    ASSERT_EQ (done.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "processing never returned";
    for (const auto& channel : *output)
        EXPECT_EQ (channel, input);
}

INSTANTIATE_TEST_SUITE_P (Modes, HostBypassSwitch,
                          ::testing::Values (Mode { "Linear", false, 512 }, Mode { "Minimum", true, 512 },
                                             Mode { "LinearLongBlocks", false, 3000 }, Mode { "MinimumLongBlocks", true, 3000 }),
                          [] (const ::testing::TestParamInfo<Mode>& mode) { return std::string (mode.param.name); });
