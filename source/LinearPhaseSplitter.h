#pragma once

#include <array>
#include <memory>
#include <vector>

#include "BandSplit.h"
#include "ComplexFft.h"

// Four-band linear-phase split by overlap-save FFT convolution, one block of N samples at a
// time. The four band kernels add up to a pure delay, so the bands sum back to the input
// delayed by 1.5 N samples: N to collect a block, N/2 to reach the kernels' centre.
//
// Samples go in and come out in runs that stay inside one block: write() the run's input,
// read its bands from frames(), then advance(). The run that completes a block pays for the
// whole block's convolution, and for new kernels if the crossovers have moved.
class LinearPhaseSplitter
{
public:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr int numSignals = BandSplit::numSignals;

    // Order of the transform that covers two blocks of the given length.
    static int fftOrderFor (int blockLength) noexcept;

    // Sizes every buffer for a block length and zeroes it; the next block designs new kernels.
    void prepare (int blockLength);

    // Forgets the signal (not the kernels): the next N samples come out silent.
    void clear() noexcept;

    int blockLength() const noexcept { return size; }
    // The crossovers the present kernels were designed for.
    const BandSplit::Crossovers& designedCrossovers() const noexcept { return designed; }
    int samplesToBlockEnd() const noexcept { return size - pos; }

    void write (int signal, const float* samples, int numSamples) noexcept;

    // The bands of the present run, four floats per sample (16-byte aligned): band 0 to 3.
    const float* frames (int signal) const noexcept { return output[static_cast<size_t> (signal)].get() + numBands * pos; }

    void advance (int numSamples, const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;

private:
    int size = 0; // N
    int pos = 0;  // where the present run starts in the block
    BandSplit::Crossovers designed {};
    std::unique_ptr<ComplexFft> fft;

    void runBlock() noexcept;
    bool isSilent (size_t signal) const noexcept { return trailingZeros[signal] >= 2 * size; }
    void silence (size_t signal) noexcept;
    void silenceIfNotFinite (size_t signal) noexcept;
    void convolveMidAndSide() noexcept;
    void convolveSynth() noexcept;
    // The spectrum through a kernel (or two, one per part of the result) and back to time.
    void filter (const std::vector<float>& gains) noexcept;
    void filter (const std::vector<float>& realGains, const std::vector<float>& imaginaryGains) noexcept;
    // The result, delayed, into the bands its real and imaginary parts belong to.
    struct Destination
    {
        size_t signal, band;
    };
    void copyParts (Destination realPart, Destination imaginaryPart) noexcept;
    void copyRealPart (Destination realPart) noexcept;
    void completeTopBand (const float* history, size_t part, size_t signal) noexcept;
    void designKernels (const BandSplit::Crossovers& previous, double sampleRate) noexcept;
    void makeWindow();

    // 2 N complex points cover the previous block and this one.
    size_t points() const noexcept { return 2 * static_cast<size_t> (size); }

    // The previous block and this one as complex points, ready for the transform: mid as
    // the real part and side as the imaginary part (a real kernel keeps them apart), and
    // the synthetic side alone.
    ComplexFft::Buffer midSideHistory, synthHistory;
    std::array<ComplexFft::Buffer, numSignals> output;       // N frames of four bands
    ComplexFft::Buffer spectrum, product, response, scratch; // 2 N complex points each

    // Bands 0 to 2, a real gain per bin over all 2 N bins (each twice, for the real and the
    // imaginary part), with the inverse transform's scaling folded in. The top band is what
    // the others leave of the delayed input, as the four kernels add up to that delay.
    std::array<std::vector<float>, numBands - 1> kernel;
    std::vector<float> window; // the kernels' taper over 2 N, with the transforms' scaling

    // Transforms of a signal that has been exactly zero for two whole blocks give zeros:
    // they are skipped (the synthetic side is silent whenever stereoize is off).
    std::array<int, numSignals> trailingZeros {};
    std::array<bool, numSignals> outputSilent {};
};
