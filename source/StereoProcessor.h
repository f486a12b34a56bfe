#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "LinearPhaseSplitter.h"

// The processor hosts talk to: identity, buses, parameters, state and the audio callback.
class StereoProcessor : public juce::AudioProcessor
{
public:
    using Lin = LinearPhaseSplitter;

    static constexpr int scopeSize = 1024;

    StereoProcessor();
    ~StereoProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // Linear-phase block length for a sample rate, and the latency that mode reports.
    static int blockLengthForRate (double sampleRate) noexcept;
    static int linearLatencyFor (int blockLength) noexcept { return blockLength + blockLength / 2; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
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

    juce::AudioProcessorValueTreeState apvts;

    // Published for the editor by the audio thread.
    std::atomic<float> correlation { 1.0f };
    std::array<std::atomic<float>, 4> bandSideIn {};
    std::array<std::atomic<float>, 4> bandSideOut {};
    // Vectorscope ring. Relaxed atomics: the editor tolerates a torn pair, but not a data race.
    std::array<std::atomic<float>, scopeSize> scopeL {};
    std::array<std::atomic<float>, scopeSize> scopeR {};
    std::atomic<int> scopeWritePos { 0 };

    // Written by the editor, read by the audio thread.
    std::atomic<int> soloBand { -1 };
    std::atomic<int> focusBand { -1 };

private:
    static void silenceNonFinite (float* samples, int numSamples) noexcept;
    void runSamples (float* left, float* right, int numSamples) noexcept;
    void publishAnalysis() noexcept;

    Lin lin;
    std::vector<float> fftScratch;
    bool linearActive = false;

    std::atomic<float>* phaseParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;
    std::array<std::atomic<float>*, 4> widthParam {};
    std::array<std::atomic<float>*, 3> crossoverParam {};
    std::atomic<float>* stereoizeParam = nullptr;
    std::atomic<float>* rotateParam = nullptr;
    std::atomic<float>* outParam = nullptr;
    std::atomic<float>* monoParam = nullptr;
    std::array<std::atomic<float>*, 4> mixParam {};
    std::array<std::atomic<float>*, 4> bandBypassParam {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoProcessor)
};
