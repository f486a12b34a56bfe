#pragma once

#include <array>
#include <memory>
#include <vector>

#include "BandSplit.h"
#include "ComplexFft.h"

// The linear-phase split's band kernels for bands 0 to 2 (the top band is what they leave of
// the delayed input). Each is an N + 1 tap, zero-phase FIR: a fourth-order Linkwitz-Riley
// magnitude sampled on a 2 N grid, trimmed by a window, and kept as its spectrum on the
// convolution's transform.
//
// A redesign is split into steps of about one transform each, so that it can be spread over
// callbacks: begin() says how many, step() runs the next one. Between begin() and the last
// step the kernels are partly old and partly new, and must not be used.
class LinearPhaseKernels
{
public:
    static constexpr int numKernels = BandSplit::numBands - 1;

    // Sizes every buffer for the block length N; the first begin() designs every kernel.
    void prepare (int blockLength);

    // Starts a redesign for these crossovers, of only the kernels they change; the number of
    // steps it takes, 0 when nothing changed.
    int begin (const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;
    void step() noexcept;
    bool designing() const noexcept { return nextStep < stepCount; }

    // A redesign cut short leaves kernels of mixed crossovers: the next begin() designs all.
    void abandon() noexcept;

    // The crossovers the kernels are (being) designed for.
    const BandSplit::Crossovers& designed() const noexcept { return crossovers; }

    // A real gain per bin of the convolution's transform, with the inverse transform's
    // scaling folded in.
    const std::vector<float>& gains (size_t kernel) const noexcept { return kernels[kernel]; }

private:
    // Kernels 0 and 1 are designed together as the real and imaginary part of one transform.
    enum class Stage
    {
        lowerTargets,
        upperTargets,
        pairResponse,
        pairSpectrum,
        singleResponse,
        singleSpectrum
    };

    void sampleTargets (size_t fromBin, size_t toBin) noexcept;
    void trimmedResponse (const float* grid) noexcept;
    void spectrum (std::vector<float>& first, std::vector<float>* second) noexcept;
    void makeWindow();

    int blockLength = 0;
    double rate = 44100.0;
    BandSplit::Crossovers crossovers {};
    std::array<Stage, 6> steps {};
    int stepCount = 0, nextStep = 0;
    bool pairStale = false, singleStale = false;

    std::unique_ptr<ComplexFft> design;      // 2 N points
    std::unique_ptr<ComplexFft> convolution; // the convolution's 1.5 N points
    // Target magnitudes on the design grid: kernels 0 and 1 as the real and imaginary part,
    // kernel 2 alone.
    ComplexFft::Buffer pairGrid, singleGrid;
    ComplexFft::Buffer response;          // the design's impulse response, 2 N points
    ComplexFft::Buffer taps, tapSpectrum; // trimmed taps and their spectrum, on the convolution's points
    std::vector<float> window;            // the taper over 2 N taps, with the design transform's scaling
    std::array<std::vector<float>, numKernels> kernels;
};
