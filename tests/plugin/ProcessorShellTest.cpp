/*
 * Checks what the processor tells a host and how it treats blocks of unusual shape: identity, bus
 * layouts, latency by sample rate and phase mode, and channel counts other than two. Each test
 * builds its own processor and prepares it before processing. Latency is read back after
 * prepareToPlay or processBlock, since those are the calls that bring it up to date.
 */
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

namespace
{
    void setParameter (StereoProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        // The parameter takes a normalised value, so the plain one, such as -12 dB, is converted
        // through its range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Values lie between -1 and 1, and the same seed gives the same samples on each run. Channels
    // are filled one after the other, so they differ from each other.
    juce::AudioBuffer<float> noiseBuffer (int channels, int samples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }
}

TEST (ProcessorShell, PresentsItsIdentityToTheHost)
{
    StereoProcessor p;
    EXPECT_EQ (p.getName(), "QV Daredo");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.05);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (5);
    // With a single program, an index out of range leaves the current one at 0.
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorShell, AcceptsOnlyStereoInAndStereoOut)
{
    StereoProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // No input bus at all, unlike the disabled one above: the list of input buses is empty, so
    // there is no first entry to look at.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (p.isBusesLayoutSupported (noInput));
}

TEST (ProcessorShell, ChoosesBlockLengthAndLatencyFromTheSampleRate)
{
    struct Case
    {
        double rate;
        int latency;
    };
    // The default phase is linear, so the latency is not zero. The limits belong to the lower
    // step: 50000 Hz still gives 6144 samples and 50001 Hz gives 12288, then 100001 Hz doubles it
    // again to 24576.
    const Case cases[] = {
        { 22050, 6144 },
        { 44100, 6144 },
        { 48000, 6144 },
        { 50000, 6144 },
        { 50001, 12288 },
        { 88200, 12288 },
        { 96000, 12288 },
        { 100000, 12288 },
        { 100001, 24576 },
        { 176400, 24576 },
        { 192000, 24576 },
    };
    for (const auto& c : cases)
    {
        StereoProcessor p;
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.rate;
    }
}

TEST (ProcessorShell, PhaseSwitchReportsTheNewLatencyFromTheNextBlock)
{
    StereoProcessor p;
    p.prepareToPlay (44100, 256);
    EXPECT_EQ (p.getLatencySamples(), 6144);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();

    setParameter (p, "phase", 1.0f);
    EXPECT_EQ (p.getLatencySamples(), 6144) << "a parameter change waits for the next block";
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getLatencySamples(), 0);

    setParameter (p, "phase", 0.0f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getLatencySamples(), 6144);

    // No block runs between this change and prepareToPlay, so the 0 below can come only from
    // prepare reading the parameter itself.
    setParameter (p, "phase", 1.0f);
    p.prepareToPlay (96000, 256);
    EXPECT_EQ (p.getLatencySamples(), 0) << "prepare reports the latency of the current mode";
}

TEST (ProcessorShell, LeavesABlockWithOneChannelUntouched)
{
    StereoProcessor p;
    p.prepareToPlay (48000, 512);
    // Both settings would alter the samples if the block were processed, so the exact comparison
    // below cannot pass by chance with neutral controls.
    setParameter (p, "out", -12.0f);
    setParameter (p, "w1", 0.0f);

    auto buffer = noiseBuffer (1, 512, 1);
    // A deep copy, as the buffer owns its samples; processing in place leaves it alone.
    const auto original = buffer;
    const float correlationBefore = p.correlation.load();
    const int scopeBefore = p.scopeWritePos.load();

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
    // The published meter values must stay as well: a skipped block neither updates the
    // correlation nor moves the scope's write position.
    EXPECT_EQ (p.correlation.load(), correlationBefore);
    EXPECT_EQ (p.scopeWritePos.load(), scopeBefore);
}

TEST (ProcessorShell, ClearsChannelsBeyondTheStereoPair)
{
    StereoProcessor p;
    p.prepareToPlay (48000, 300);
    auto buffer = noiseBuffer (4, 300, 2);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // These channels went in filled with noise, so zeros here show that they were cleared and not
    // merely left alone.
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0f) << "channel " << c;
}
