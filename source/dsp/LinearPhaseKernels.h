#pragma once

#include <array>
#include <memory>

#include "BandSplit.h"
#include "ComplexFft.h"
#include "LinearPhaseDesignSpace.h"

// The linear-phase split's band kernels for bands 0 to 2 (the top band is what they leave of
// the delayed input). Each is an N + 1 tap linear-phase FIR: a fourth-order Linkwitz-Riley
// magnitude sampled on a 2 N grid, trimmed by a window and delayed by half a block to make it
// causal. It is kept as the spectra of its two partitions on the convolution's window of N
// points, in the halves of a HalvedTransform: N / 2 taps, then the other N / 2 + 1 (overlap-save
// on a window of N points keeps its N / 2 outputs free of wrap-around for up to N / 2 + 1 taps);
// and once more as the bins a real signal's window needs, for the RealWindowTransform.
//
// A redesign is split into steps of about one transform each, so that it can be spread over
// callbacks: begin() says how many, step() runs the next one. Between begin() and the last
// step the kernels are partly old and partly new, and must not be used. Kernels used off the
// audio thread can instead be designed at once, within begin(), in the scratch their thread
// shares with its other kernels.
class LinearPhaseKernels
{
public:
    static constexpr int numKernels = BandSplit::numBands - 1;
    static constexpr int numPartitions = 2;

    // The spectra kept of each partition: the halved transform's alone, or the real signal's
    // bins as well.
    enum class Layouts
    {
        halved,
        halvedAndReal
    };

    // How a redesign runs: in steps, in scratch of the kernels' own (set aside at prepare), or
    // whole within begin(), in the calling thread's LinearPhaseDesignSpace (made on the
    // thread's first design, so never on the audio thread).
    enum class Design
    {
        inSteps,
        atOnce
    };

    // Sizes every buffer for the block length N; the first begin() designs every kernel.
    void prepare (int blockLength, Layouts layouts = Layouts::halvedAndReal, Design design = Design::inSteps);

    // Starts a redesign for these crossovers, of only the kernels they change; the number of
    // steps it takes, 0 when nothing changed or the design ran at once.
    int begin (const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;
    void step() noexcept;
    bool designing() const noexcept { return nextStep < stepCount; }

    // A redesign cut short leaves kernels of mixed crossovers: the next begin() designs all.
    void abandon() noexcept;

    // The crossovers the kernels are (being) designed for.
    const BandSplit::Crossovers& designed() const noexcept { return crossovers; }

    // A partition's spectrum, with the inverse transform's scaling folded in, laid out as a
    // HalvedTransform's. Partition 0 holds taps 0 to N / 2 - 1, partition 1 taps N / 2 to N.
    const float* spectrum (size_t kernel, size_t partition) const noexcept
    {
        return spectra[kernel][partition].get();
    }
    // The same partition's spectrum for a real signal's window, laid out as a
    // RealWindowTransform's: bins 0 to N / 2 alone, in order. Kept only with Layouts::halvedAndReal.
    const float* realSpectrum (size_t kernel, size_t partition) const noexcept
    {
        return realSpectra[kernel][partition].get();
    }

private:
    // Kernels 0 and 1 are designed together as the real and imaginary part of one transform.
    enum class Stage
    {
        lowerTargets,
        upperTargets,
        pairResponse,
        pairPartition,
        singleResponse,
        singlePartition
    };
    // A partition's spectrum is made half by half: half 0 the even bins, half 1 the odd ones.
    struct Step
    {
        Stage stage;
        size_t partition = 0, half = 0;
    };
    static constexpr size_t maxSteps = 2 + 2 * (1 + numPartitions * 2);

    void addStep (Step step) noexcept { steps[static_cast<size_t> (stepCount++)] = step; }
    void sampleTargets (size_t fromBin, size_t toBin) noexcept;
    void transformPartition (const Step& step) noexcept;
    void pairPartition (const Step& step) noexcept;
    void singlePartition (const Step& step) noexcept;
    void keepRealBins (size_t kernel, const Step& step) noexcept;

    int blockLength = 0;
    bool keepsReal = true, designsAtOnce = false;
    double rate = 44100.0;
    BandSplit::Crossovers crossovers {};
    std::array<Step, maxSteps> steps {};
    int stepCount = 0, nextStep = 0;
    bool pairStale = false, singleStale = false;

    // The scratch a design works in: the kernels' own, or while a design at once runs, the
    // thread's.
    std::unique_ptr<LinearPhaseDesignSpace> ownSpace;
    LinearPhaseDesignSpace* space = nullptr;
    std::array<std::array<ComplexFft::Buffer, numPartitions>, numKernels> spectra;
    std::array<std::array<ComplexFft::Buffer, numPartitions>, numKernels> realSpectra;
};
