#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "BandSplit.h"
#include "HostBypass.h"
#include "LinearPhaseSplitter.h"
#include "LinearSmoother.h"
#include "MinimumPhaseSplitter.h"
#include "SchroederAllpass.h"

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

    juce::AudioProcessorValueTreeState apvts;

    // Published for the editor by the audio thread.
    std::atomic<float> correlation { 1.0f };
    std::array<std::atomic<float>, 4> bandSideIn {};
    std::array<std::atomic<float>, 4> bandSideOut {};
    // Vectorscope ring. Relaxed atomics: the editor tolerates a torn pair, but not a data race.
    std::array<std::atomic<float>, scopeSize> scopeL {};
    std::array<std::atomic<float>, scopeSize> scopeR {};
    std::atomic<int> scopeWritePos { 0 };
    // The latency last reported to the host (the framework's own copy is not for other threads).
    std::atomic<int> latency { 0 };

    // Written by the editor, read by the audio thread.
    std::atomic<int> soloBand { -1 };
    std::atomic<int> focusBand { -1 };

    // Read-only views of the two splitters, for inspection.
    const MinimumPhaseSplitter& minimumPhaseSplitter() const noexcept { return minPhase; }
    const Lin& linearSplitter() const noexcept { return lin; }

private:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr int numSignals = BandSplit::numSignals;

    // Samples run through the chain in runs of at most this many, each stage over the whole
    // run before the next; a linear-phase run also ends where the splitter's block does.
    static constexpr int runLength = 128;
    using BandFrames = std::array<const float*, numSignals>;

    static float gainForDecibels (float decibels) noexcept;
    void reportLatency (int samples);
    void processWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    void processChain (juce::AudioBuffer<float>& buffer);
    void setSmootherTargets (bool honourBypasses, int solo, bool jump) noexcept;
    void runSamples (float* left, float* right, int numSamples) noexcept;
    void runChunk (float* left, float* right, int numSamples) noexcept;
    void synthesiseSide (int numSamples) noexcept;
    void mixBands (const BandFrames& bands, int numSamples) noexcept;
    void writeOutput (float* left, float* right, int numSamples) noexcept;
    void rotateAndFold (float& left, float& right, float degrees, float mono) noexcept;
    void measureOutput (const float* left, const float* right, int numSamples) noexcept;
    void measureBands (const BandFrames& bands, int numSamples) noexcept;
    void feedScope (const float* left, const float* right, const float* midFrames, int numSamples) noexcept;
    void publishAnalysis() noexcept;

    HostBypass hostBypass;
    MinimumPhaseSplitter minPhase;
    Lin lin;
    bool linearActive = false;

    // One run's signals: mid, side and synthetic side, then the band sums, then each signal's
    // bands as frames of four (the minimum-phase split's own; the linear one keeps its frames).
    struct Run
    {
        alignas (16) std::array<float, runLength> mid;
        alignas (16) std::array<float, runLength> side;
        alignas (16) std::array<float, runLength> synth;
        alignas (16) std::array<float, runLength> midSum;
        alignas (16) std::array<float, runLength> sideSum;
        alignas (16) std::array<float, runLength> gain;
        alignas (16) std::array<float, 4 * runLength> processedSide;
        alignas (16) std::array<std::array<float, 4 * runLength>, numSignals> bandFrames;
    };
    Run run;

    std::array<SchroederAllpass, 4> diffuser;
    float hpPrevOut = 0.0f, hpPrevIn = 0.0f, hpCoef = 0.99f;

    std::array<LinearSmoother, numBands> widthSmooth;
    LinearSmoother stereoizeSmooth, rotateSmooth, outSmooth, monoSmooth;
    // The rotation's sine and cosine, kept while the angle stays.
    float rotationDegrees = 0.0f, rotationCos = 1.0f, rotationSin = 0.0f;
    std::array<LinearSmoother, numBands> mixSmooth, soloSmooth;

    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    // The sums' weights for a run ending at the last entry: rho to the power of the samples
    // still to come, so that a run adds up without a chain from one sample to the next.
    std::array<double, runLength> runWeights {};
    std::array<double, runLength + 1> rhoPowers {};
    std::array<double, numBands> bandMidEnergy {}, bandSideEnergyOut {}, bandSideEnergyIn {};
    int scopeDecimator = 0;

    // Taken at the start of each block.
    double currentSampleRate = 44100.0;
    BandSplit::Crossovers crossovers {};
    BandSplit::Crossovers minimumPhaseCrossovers {};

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
