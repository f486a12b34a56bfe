#pragma once

#include "plugin/StereoProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// The whole signal chain written the plain way: one sample at a time, the framework's own
// Linkwitz-Riley filters and FFT, every smoother stepped on every sample, the linear-phase
// delay applied as (-i)^k in the spectrum, every band of every signal convolved over the last
// two blocks at the end of every half block, and played one half block later. It reads
// the controls of a live processor, so both always see the same parameter values.
class ReferenceImager
{
public:
    explicit ReferenceImager (const StereoProcessor& controlsOf);

    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples);

    float correlation = 1.0f;
    std::array<float, BandSplit::numBands> bandSideIn {}, bandSideOut {};

private:
    static constexpr int numBands = BandSplit::numBands, numSignals = BandSplit::numSignals;
    using Bands = std::array<std::array<float, numBands>, numSignals>;
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;

    float raw (const char* id) const;
    void setTargets (bool honourBypasses, int solo, bool jump);
    void splitMinimum (const std::array<float, numSignals>& in, Bands& out);
    void splitLinear (const std::array<float, numSignals>& in, Bands& out);
    void runLinearHop();
    float synthesise (float mid);

    const StereoProcessor& controls;
    double rate = 44100.0, rho = 0.0;
    bool linear = true;
    BandSplit::Crossovers crossovers {};

    Filter xoverLow, xoverMid, xoverHigh, allpassLow, allpassHigh;

    int size = 0, hop = 0, pos = 0;
    BandSplit::Crossovers designed {};
    std::unique_ptr<juce::dsp::FFT> fft;
    std::array<std::vector<float>, numSignals> history;
    // The bands of the hop playing now and of the one after it.
    std::array<std::array<std::vector<float>, numBands>, numSignals> output, upcoming;
    std::array<std::vector<float>, numBands> kernel;

    std::array<std::vector<float>, 4> diffuser;
    std::array<size_t, 4> diffuserIndex {};
    float hpIn = 0.0f, hpCoef = 0.0f;
    double hpOut = 0.0;

    std::array<LinearSmoother, numBands> width, mix, solo;
    LinearSmoother stereoize, rotate, gain, mono;

    double sumLR = 0, sumLL = 0, sumRR = 0;
    std::array<double, numBands> midEnergy {}, sideInEnergy {}, sideOutEnergy {};
};
