#pragma once

#include <array>
#include <atomic>
#include <cmath>

#include "BandSplit.h"
#include "InstructionSet.h"
#include "LinearPhaseSizes.h"
#include "LinearPhaseSplitter.h"
#include "LinearSmoother.h"
#include "MinimumPhaseSplitter.h"
#include "SchroederAllpass.h"

// The signal chain: mid and side, the stereoize decorrelator, the band split of either phase
// mode, each band's width, mix and solo, the output stage, and the measurements it publishes
// for the window. It knows no host and no parameter tree: its owner hands it plain settings at
// the start of every block.
class StereoImager
{
public:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr int numCrossovers = BandSplit::numCrossovers;
    static constexpr int scopeSize = 1024;
    static constexpr int numDiffuserStages = 4;

    // Every control as a plain number in its parameter's own units (percent, hertz, degrees,
    // decibels), plus the band the window solos. A default-made one holds the controls of a
    // new instance.
    struct Settings
    {
        bool bypass = false;
        std::array<float, numBands> width { 100.0f, 100.0f, 100.0f, 100.0f };
        // As set: the spacing and sample-rate rule applies inside.
        BandSplit::Crossovers crossover { 120.0f, 1000.0f, 6000.0f };
        float stereoize = 0.0f;
        float rotate = 0.0f;
        std::array<float, numBands> mix { 100.0f, 100.0f, 100.0f, 100.0f };
        std::array<bool, numBands> bandBypass {};
        float output = 0.0f;
        bool linearPhase = true;
        bool mono = false;
        int soloBand = -1; // -1: every band is heard
    };

    // Published at the end of every block and read by the window on its own thread.
    struct Analysis
    {
        std::atomic<float> correlation { 1.0f };
        std::array<std::atomic<float>, numBands> bandSideIn {};
        std::array<std::atomic<float>, numBands> bandSideOut {};
        // Vectorscope ring. Relaxed atomics: the window tolerates a torn pair, but not a data race.
        std::array<std::atomic<float>, scopeSize> scopeL {};
        std::array<std::atomic<float>, scopeSize> scopeR {};
        std::atomic<int> scopeWritePos { 0 };
    };

    // Linear-phase block length for a sample rate, and the latency that mode adds.
    static int blockLengthForRate (double sampleRate) noexcept { return LinearPhaseSizes::blockLengthForRate (sampleRate); }
    static int linearLatencyFor (int blockLength) noexcept { return LinearPhaseSizes::latency (blockLength); }

    // Sizes every buffer for the rate and starts the chain afresh in the settings last given,
    // the bypasses and solo aside, so that a bypassed state fades in. The whole chain runs in
    // runs of its own length, so the host's block size does not matter.
    void prepare (double sampleRate, int maximumBlockSize);

    // Forgets the signal: splitters, decorrelator and measurements start from silence.
    void reset() noexcept;

    // Taken at the start of a block: a change of phase mode clears both splitters, the
    // crossovers move at once, every level and width ramps to its new value.
    void setSettings (const Settings& newSettings) noexcept;

    // Left and right in place.
    void process (float* left, float* right, int numSamples) noexcept;

    // The delay of the active phase mode, in samples.
    int latencySamples() const noexcept;

    const Analysis& analysis() const noexcept { return published; }

    // Written by the window at any time, read while the chain runs: the band the vectorscope
    // shows alone, -1 for the whole output.
    std::atomic<int> focusBand { -1 };

    // The instruction set the chain runs on, chosen at prepare.
    InstructionSet instructionSet() const noexcept { return instructions; }

    // Read-only views of the two splitters, for inspection.
    const MinimumPhaseSplitter& minimumPhaseSplitter() const noexcept { return minPhase; }
    const LinearPhaseSplitter& linearSplitter() const noexcept { return lin; }

private:
    static constexpr int numSignals = BandSplit::numSignals;

    // Samples run through the chain in runs of at most this many, each stage over the whole
    // run before the next; a linear-phase run also ends where the splitter's hop does.
    static constexpr int runLength = 128;
    static_assert (runLength <= LinearPhaseSplitter::maxRun);
    using BandFrames = std::array<const float*, numSignals>;

    static float gainForDecibels (float decibels) noexcept;
    void applyCrossovers() noexcept;
    void setSmootherTargets (bool honourBypasses, int solo, bool jump) noexcept;
    // A run through the chain; its plain loops are compiled into each instruction set's copy.
    inline void runChunk (float* left, float* right, int numSamples) noexcept;
    inline void synthesiseSide (int numSamples) noexcept;
    inline void mixBands (const BandFrames& bands, int numSamples) noexcept;
    inline void writeOutput (float* left, float* right, int numSamples) noexcept;
    void rotateAndFold (float& left, float& right, float degrees, float mono) noexcept;
    // Angles and fold amounts this close to zero leave the signal as it is.
    static bool isRotation (float degrees) noexcept { return std::abs (degrees) > 0.01f; }
    static bool isFold (float mono) noexcept { return mono > 0.001f; }
    void setRotation (float degrees) noexcept;
    void measureOutput (const float* left, const float* right, int numSamples) noexcept;
    void measureBands (const BandFrames& bands, int numSamples) noexcept;
    void feedScope (const float* left, const float* right, const float* midFrames, int numSamples) noexcept;
    void publishAnalysis() noexcept;

    Settings settings;
    Analysis published;

    MinimumPhaseSplitter minPhase;
    LinearPhaseSplitter lin;
    bool linearActive = false;

    // One run's signals: mid, side and synthetic side, then the band sums, then each signal's
    // bands as frames of one float per band (the minimum-phase split's own; the linear one
    // keeps its frames).
    struct Run
    {
        alignas (16) std::array<float, runLength> mid;
        alignas (16) std::array<float, runLength> side;
        alignas (16) std::array<float, runLength> synth;
        alignas (16) std::array<float, runLength> midSum;
        alignas (16) std::array<float, runLength> sideSum;
        alignas (16) std::array<float, runLength> gain;
        alignas (16) std::array<float, numBands * runLength> processedSide;
        alignas (16) std::array<std::array<float, numBands * runLength>, numSignals> bandFrames;
        // Each band's width, mix and solo gain for every sample, while any of them moves.
        struct BandGains
        {
            alignas (16) std::array<float, numBands * runLength> width, mix, solo;
        } bandGains;
    };
    Run run;

    std::array<SchroederAllpass, numDiffuserStages> diffuser;
    float hpPrevIn = 0.0f, hpCoef = 0.99f;
    double hpPrevOut = 0.0;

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
    InstructionSet instructions = InstructionSet::baseline; // chosen at prepare
    int scopeDecimator = 0;

    double currentSampleRate = 44100.0;
    BandSplit::Crossovers crossovers {}; // effective, taken at the start of each block
};
