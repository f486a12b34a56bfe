#pragma once

#include <array>
#include <memory>
#include <vector>

#include "BandSplit.h"
#include "RealFft.h"

// Four-band linear-phase split by overlap-save FFT convolution, one block of N samples at a
// time. The four band kernels add up to a pure delay, so the bands sum back to the input
// delayed by 1.5 N samples: N to collect a block, N/2 to reach the kernels' centre.
struct LinearPhaseSplitter
{
    int size = 0;
    int pos = 0;
    BandSplit::Crossovers designed {};
    std::unique_ptr<RealFft> fft;
    std::array<std::vector<float>, BandSplit::numSignals> input;
    std::array<std::vector<float>, BandSplit::numSignals> spectrum;
    std::array<std::vector<float>, BandSplit::numBands> kernel;
    std::array<std::array<std::vector<float>, BandSplit::numBands>, BandSplit::numSignals> output;

    // Order of the transform that covers two blocks of the given length.
    static int fftOrderFor (int blockLength) noexcept;

    // Sizes every buffer for the present block length and zeroes it.
    void resizeBuffers();

    // Forgets the signal (not the kernels): the next N samples come out silent.
    void clear() noexcept;

    // One sample in, one sample of every band out. The sample that completes a block pays for
    // the whole block's convolution, and for new kernels if the crossovers have moved.
    void process (const BandSplit::Inputs& in, BandSplit::Bands& out, const BandSplit::Crossovers& crossovers,
                  double sampleRate, std::vector<float>& scratch) noexcept
    {
        const auto index = static_cast<size_t> (pos);
        const auto blockLength = static_cast<size_t> (size);
        for (size_t sig = 0; sig < BandSplit::numSignals; ++sig)
        {
            input[sig][blockLength + index] = in[sig];
            for (size_t b = 0; b < BandSplit::numBands; ++b)
                out[sig][b] = output[sig][b][index];
        }

        if (++pos == size)
        {
            runBlock (crossovers, sampleRate, scratch);
            pos = 0;
        }
    }

private:
    void runBlock (const BandSplit::Crossovers& crossovers, double sampleRate, std::vector<float>& scratch) noexcept;
    void designKernels (double sampleRate, std::vector<float>& scratch) noexcept;
    void windowImpulseResponse (std::vector<float>& scratch) const noexcept;
    static void multiplyDelayed (const std::vector<float>& signalSpectrum, const std::vector<float>& bandKernel,
                                 std::vector<float>& product) noexcept;
};
