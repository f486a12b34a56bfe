#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

#include "HostBypass.h"
#include "SongClock.h"
#include "analysis/LiveAnalyser.h"
#include "dsp/StereoImager.h"

#include <mutex>

// The processor hosts talk to: identity, buses, parameters, state, latency and the editor. The
// sound itself is made by its StereoImager, which gets the parameters' values once per block.
class StereoProcessor : public juce::AudioProcessor
{
public:
    StereoProcessor();
    ~StereoProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    // The host's own bypass (there is no bypass parameter for it): the dry signal, delayed
    // by the reported latency.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void updateTrackProperties (const TrackProperties& properties) override;

private:
    // Hosts may close an instance on a thread of their own while the framework's message thread
    // still runs the parameter tree's timer: the tree is torn down holding that thread's lock.
    // Declared before the tree, so that it is released only after the tree is gone.
    std::optional<juce::MessageManagerLock> teardownLock;

public:
    juce::AudioProcessorValueTreeState apvts;

    // The chain, read-only: its splitters and measurements, for inspection.
    const StereoImager& imager() const noexcept { return chain; }

private:
    // The signal chain. Declared before the references below, which are bound to it.
    StereoImager chain;

public:
    // The chain's published values under the names the window reads them by. References into
    // the chain, so that the window knows only the processor and the chain knows nothing of
    // either: the audio thread writes them at the end of every block; the focus band is written
    // by the window and read by the chain while it runs.
    const std::atomic<float>& correlation;
    const std::array<std::atomic<float>, StereoImager::numBands>& bandSideIn;
    const std::array<std::atomic<float>, StereoImager::numBands>& bandSideOut;
    const std::array<std::atomic<float>, StereoImager::scopeSize>& scopeL;
    const std::array<std::atomic<float>, StereoImager::scopeSize>& scopeR;
    const std::atomic<int>& scopeWritePos;
    std::atomic<int>& focusBand;

    // The latency last reported to the host (the framework's own copy is not for other threads).
    std::atomic<int> latency { 0 };
    // Written by the window; goes to the chain with the parameters at each block start.
    std::atomic<int> soloBand { -1 };

    // The input and output measured over the song's timeline, for the window's history. On
    // unless switched off (a render that shows no history has no use for it).
    LiveAnalyser& liveAnalysis() noexcept { return live; }
    void setLiveAnalysis (bool on) noexcept { liveOn.store (on); }

    // The name of the host's track the plug-in is on, when the host tells it.
    juce::String trackName() const;

private:
    StereoImager::Settings currentSettings() const noexcept;
    void reportLatency (int samples);
    void processWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypassed);

    HostBypass hostBypass;

    std::optional<std::int64_t> songPlace (int numSamples) noexcept;
    bool reserveLiveRoom (int numFrames, LiveBlockRing::Room& room) noexcept;

    LiveAnalyser live;
    double preparedRate = 0.0;
    std::atomic<bool> liveOn { true };
    SongClock songClock;
    std::uint32_t clockGeneration = 0;

    mutable std::mutex trackLock;
    juce::String track;

    // Every parameter, looked up once.
    juce::AudioParameterChoice* phaseParam = nullptr;
    juce::AudioParameterChoice* bypassParam = nullptr;
    std::array<juce::AudioParameterFloat*, StereoImager::numBands> widthParam {};
    std::array<juce::AudioParameterFloat*, StereoImager::numCrossovers> crossoverParam {};
    juce::AudioParameterFloat* stereoizeParam = nullptr;
    juce::AudioParameterFloat* rotateParam = nullptr;
    juce::AudioParameterFloat* outParam = nullptr;
    juce::AudioParameterChoice* monoParam = nullptr;
    std::array<juce::AudioParameterFloat*, StereoImager::numBands> mixParam {};
    std::array<juce::AudioParameterChoice*, StereoImager::numBands> bandBypassParam {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoProcessor)
};
