#include "AudioRig.h"
#include "HostedParameters.h"
#include "PluginLoader.h"
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

namespace
{
    const double sampleRates[] = { 22050, 44100, 48000, 88200, 96000, 176400, 192000 };
    const int blockSizes[] = { 0, 1, 2, 3, 7, 64, 441, 512, 1024, 4096 };
    const int referenceBlockSize = 512;
    const int randomSizesMarker = -1;

    int expectedLatency (double rate, bool minimumPhase)
    {
        return minimumPhase ? 0 : StereoImager::linearLatencyFor (StereoImager::blockLengthForRate (rate));
    }

    // Long enough for the delayed signal to come out for a tenth of a second.
    int renderLength (double rate, bool minimumPhase) { return expectedLatency (rate, minimumPhase) + static_cast<int> (rate / 10); }

    std::function<int()> sizes (int size, int seed)
    {
        return size == randomSizesMarker ? AudioRig::randomSizes (seed) : AudioRig::fixedSize (size);
    }

    // Prepares and renders; prepareToPlay restarts every state. The framework's VST3 host skips
    // a prepareToPlay that repeats the rate and block size of an active plug-in, so each render
    // releases first; preparing again without a release is the test of a change of rate below.
    AudioRig::Result prepareAndRender (juce::AudioProcessor& plugin, double rate, const juce::AudioBuffer<float>& input,
                                       const std::function<int()>& nextSize)
    {
        plugin.releaseResources();
        plugin.prepareToPlay (rate, AudioRig::maxBlockSize);
        return AudioRig::render (plugin, input, nextSize);
    }

    // Index of the first sample where the two renders differ, or -1.
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return i;
        return -1;
    }

    // The processor makes no heap, lock or file call in any callback. Nor does the VST3 wrapper
    // around it, as the host calls its process, make a heap or file call (with the framework's
    // fix for its channel mapping); the framework's hosting and wrapper take their own callback
    // locks, uncontended, the same number in every callback. Through the framework's LV2 hosting
    // the host makes a fixed number of calls of its own in every callback of a steady size, so
    // a callback that differs from the others would be the plug-in's; the LV2 entry's own run is
    // audited alone in the lilv host's tests.
    void expectRealtimeSafe (PluginFormat format, const AudioRig::Result& result, int size)
    {
        if (format == PluginFormat::direct)
        {
            EXPECT_EQ (result.realtimeViolations(), 0);
            return;
        }
        if (format == PluginFormat::vst3)
        {
            long heapAndFileCalls = 0;
            for (const auto& block : result.blocks)
                heapAndFileCalls += block.allocations + block.fileCalls;
            EXPECT_EQ (heapAndFileCalls, 0);
        }
        if (size > 0)
        {
            EXPECT_EQ (result.irregularBlocks(), 0);
        }
    }

    // The framework's VST3 host learns a changed latency only once its message thread has
    // handled the plug-in's restart request; the others read it at once.
    void expectLatency (PluginFormat format, const juce::AudioProcessor& plugin, int expected)
    {
        if (format != PluginFormat::vst3)
        {
            EXPECT_EQ (plugin.getLatencySamples(), expected);
        }
    }

    class Rendering : public ::testing::TestWithParam<PluginFormat>
    {
    };
}

TEST_P (Rendering, ManyInstancesOpenProcessAndClose)
{
    const auto input = AudioRig::noise (2048, 1);
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::unique_ptr<juce::AudioProcessor>> open;
        for (int i = 0; i < 4; ++i)
        {
            open.push_back (PluginLoader::load (GetParam(), 48000, AudioRig::maxBlockSize));
            ASSERT_NE (open.back(), nullptr);
            const auto result = prepareAndRender (*open.back(), 48000, input, AudioRig::fixedSize (256));
            EXPECT_EQ (result.badSamples, 0);
        }
        // Closed in another order than opened.
        open.erase (open.begin() + 1);
        open.erase (open.begin());
    }
}

// Parameters held at random values: whatever the block size, every output sample equals the
// reference render's, no sample is NaN, infinite or subnormal, and the latency is as reported.
TEST_P (Rendering, EveryRateAndBlockSizeGivesTheReferenceOutput)
{
    auto plugin = PluginLoader::load (GetParam(), 44100, AudioRig::maxBlockSize);
    ASSERT_NE (plugin, nullptr);
    const HostedParameters parameters (*plugin);
    juce::Random random (7);

    // The framework's LV2 hosting has no tail to ask for.
    if (GetParam() == PluginFormat::vst3)
    {
        EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.05, 1.0e-9);
    }

    std::vector<int> sizesUnderTest (std::begin (blockSizes), std::end (blockSizes));
    sizesUnderTest.push_back (randomSizesMarker);

    for (const double rate : sampleRates)
    {
        for (const bool minimumPhase : { false, true })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + (minimumPhase ? "minimum" : "linear") + " phase");
            // Set while the plug-in is prepared, and delivered by one short render, so that every
            // render below starts from them: the framework's LV2 hosting makes a new instance in
            // every prepareToPlay from the values its ports last carried into a run.
            plugin->releaseResources();
            plugin->prepareToPlay (rate, AudioRig::maxBlockSize);
            parameters.randomise (random, false);
            parameters.setPhase (minimumPhase);
            AudioRig::render (*plugin, AudioRig::noise (64, 0), AudioRig::fixedSize (64));

            const auto input = AudioRig::noise (renderLength (rate, minimumPhase), static_cast<int> (rate));
            const auto reference = prepareAndRender (*plugin, rate, input, AudioRig::fixedSize (referenceBlockSize));
            expectLatency (GetParam(), *plugin, expectedLatency (rate, minimumPhase));
            EXPECT_EQ (reference.badSamples, 0);
            expectRealtimeSafe (GetParam(), reference, referenceBlockSize);

            for (const int size : sizesUnderTest)
            {
                SCOPED_TRACE ("block size " + juce::String (size));
                const auto result = prepareAndRender (*plugin, rate, input, sizes (size, static_cast<int> (rate)));
                EXPECT_EQ (result.badSamples, 0);
                EXPECT_EQ (firstDifference (result.output, reference.output), -1);
                expectRealtimeSafe (GetParam(), result, size);
            }
        }
    }
}

// A host may change the rate with a second prepareToPlay and no releaseResources between.
TEST_P (Rendering, PreparingAgainAtAnotherRateGivesAFreshInstancesOutput)
{
    const auto input = AudioRig::noise (renderLength (96000, false), 3);
    auto fresh = PluginLoader::load (GetParam(), 96000, AudioRig::maxBlockSize);
    auto reused = PluginLoader::load (GetParam(), 44100, AudioRig::maxBlockSize);
    ASSERT_TRUE (fresh != nullptr && reused != nullptr);

    const auto expected = prepareAndRender (*fresh, 96000, input, AudioRig::fixedSize (480));
    prepareAndRender (*reused, 44100, AudioRig::noise (10000, 4), AudioRig::fixedSize (441));
    const auto result = prepareAndRender (*reused, 96000, input, AudioRig::fixedSize (480));

    expectLatency (GetParam(), *reused, expectedLatency (96000, false));
    EXPECT_EQ (firstDifference (result.output, expected.output), -1);
}

// Only stereo in and out is offered; a host that asks for other layouts is refused and the
// plug-in keeps working in stereo.
TEST_P (Rendering, LayoutsOtherThanStereoAreRefused)
{
    auto plugin = PluginLoader::load (GetParam(), 48000, AudioRig::maxBlockSize);
    ASSERT_NE (plugin, nullptr);

    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::create5point1() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_FALSE (plugin->setBusesLayout (layout)) << set.getDescription();
    }
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    const auto result = prepareAndRender (*plugin, 48000, AudioRig::noise (4800, 5), AudioRig::fixedSize (480));
    EXPECT_EQ (result.badSamples, 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, Rendering, ::testing::ValuesIn (PluginLoader::all()),
                          [] (const auto& format) { return std::string (PluginLoader::name (format.param)); });
