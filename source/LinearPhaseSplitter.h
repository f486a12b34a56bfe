#pragma once

#include <array>
#include <memory>

#include "BandSplit.h"
#include "ComplexFft.h"
#include "LinearPhaseKernels.h"
#include "ThreeWayTransform.h"

// Four-band linear-phase split by overlap-save FFT convolution, half a block (N/2 samples,
// the hop) at a time. The four band kernels add up to a pure delay, so the bands sum back to
// the input delayed by 1.5 N samples.
//
// At the end of every hop, the three newest hops (one transform of 1.5 N points) give the
// bands of the middle one, as the kernels reach half a block either side. That job runs in
// steps of a fraction of a transform (each transform is three of a hop's length and a radix-3
// pass), spread evenly over the callbacks of the following hop, and its bands are played over
// the hop after that: no callback pays for a whole block, and the middle hop leaves 1.5 N
// after it came in. A crossover move is taken at the end of a hop; the kernels are redesigned
// within the same job, ahead of its convolutions.
//
// Samples go in and come out in runs that stay inside one hop: write() the run's input,
// read its bands from frames(), then advance().
class LinearPhaseSplitter
{
public:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr int numSignals = BandSplit::numSignals;

    // Sizes every buffer for a block length and zeroes it; the first job designs new kernels.
    void prepare (int blockLength);

    // Forgets the signal (not the kernels, unless a redesign was under way): the next N
    // samples come out silent.
    void clear() noexcept;

    int blockLength() const noexcept { return size; }
    // The crossovers the present kernels were designed for.
    const BandSplit::Crossovers& designedCrossovers() const noexcept { return kernels.designed(); }
    int samplesToHopEnd() const noexcept { return hop - pos; }

    void write (int signal, const float* samples, int numSamples) noexcept;

    // The bands of the present run, four floats per sample (16-byte aligned): band 0 to 3.
    const float* frames (int signal) const noexcept
    {
        return output[playing][static_cast<size_t> (signal)].get() + numBands * pos;
    }

    void advance (int numSamples, const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;

private:
    static constexpr int numSlots = 4; // three hops transformed, one being written

    // A job's convolution tasks, in the order they run, each in steps of a few microseconds:
    // a spectrum is the input into each of the transform's three parts, their transforms and
    // the radix-3 pass in two halves; a band is the product with its kernel, the radix-3 pass
    // in two halves, the three parts' transforms, the copy into the bands and what follows.
    static constexpr int stepsPerTask = 8;
    enum class Task
    {
        midSideSpectrum,
        midSideBand0,
        midSideBand1,
        midSideBand2,
        synthSpectrum,
        synthLowBands,
        synthBand2
    };

    struct Destination
    {
        size_t signal, band;
    };

    void startJob (const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;
    void runStepsUpTo (int target) noexcept;
    // What a band task filters with (a second kernel for the imaginary part, or none) and
    // where its result's real and imaginary parts go.
    static constexpr size_t noKernel = LinearPhaseKernels::numKernels;
    struct BandWork
    {
        size_t kernel, pairedKernel;
        Destination realPart, imaginaryPart;
    };
    static BandWork bandWorkFor (Task task) noexcept;

    void run (Task task, int step) noexcept;
    void loadProduct (Task task) noexcept;
    void copyResult (Task task) noexcept;
    void finish (Task task) noexcept;
    void finishMidAndSide() noexcept;
    bool isSilent (size_t signal) const noexcept { return trailingZeros[signal] >= 3 * hop; }
    void silence (size_t signal) noexcept;
    void silenceIfNotFinite (size_t signal) noexcept;
    // The job's three hops of a ring, oldest first, decimated into one of the transform's parts.
    void loadWindow (const ComplexFft::Buffer& ring, size_t part) noexcept;
    // The spectrum through a kernel (or two, one per part of the result).
    void filter (size_t kernel) noexcept;
    void filter (size_t realKernel, size_t imaginaryKernel) noexcept;
    // The inverse's middle hop into the bands its real and imaginary parts belong to.
    void copyParts (Destination realPart, Destination imaginaryPart) noexcept;
    void completeTopBand (const ComplexFft::Buffer& ring, size_t part, size_t signal) noexcept;
    const float* middleHop (const ComplexFft::Buffer& ring) const noexcept;
    float* computed (size_t signal) noexcept { return output[1 - playing][signal].get(); }

    int size = 0;       // N
    int hop = 0;        // N / 2
    int pos = 0;        // where the present run starts in the hop
    size_t writing = 0; // the ring slot of the hop being written

    std::unique_ptr<ThreeWayTransform> transform; // 1.5 N points
    LinearPhaseKernels kernels;

    // The last four hops as complex points, one hop per slot: mid as the real part and side
    // as the imaginary part (a real kernel keeps them apart), and the synthetic side alone.
    ComplexFft::Buffer midSideRing, synthRing;
    // A signal's spectrum and its product with a kernel (1.5 N complex points each), as real
    // and imaginary arrays.
    ComplexFft::Buffer spectrumReal, spectrumImaginary, productReal, productImaginary;
    // Two sets of a hop's frames of four bands: one playing, one being computed.
    std::array<std::array<ComplexFft::Buffer, numSignals>, 2> output;
    size_t playing = 0;
    std::array<std::array<bool, numSignals>, 2> outputSilent {};

    // The job under way.
    std::array<Task, 7> tasks {};
    int taskCount = 0, taskSteps = 0, stepsTotal = 0, stepsDone = 0;
    size_t newestSlot = 0; // the hop the job's window ends with
    bool midSilent = true, sideSilent = true;

    // Transforms of a signal that has been exactly zero for the whole window give zeros:
    // they are skipped (the synthetic side is silent whenever stereoize is off).
    std::array<int, numSignals> trailingZeros {};
};
