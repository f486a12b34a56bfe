#include "LinearPhaseSplitter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Magnitude of a fourth-order Linkwitz-Riley low-pass at f for cut-off fc.
    double lowPassMagnitude (double f, double fc) noexcept
    {
        const double ratio = f / fc;
        const double ratioSquared = ratio * ratio;
        return 1.0 / (1.0 + ratioSquared * ratioSquared);
    }

    // The four band responses sum to 1 at every frequency.
    double bandResponse (int band, double f, const BandSplit::Crossovers& fc) noexcept
    {
        const double l1 = lowPassMagnitude (f, fc[0]);
        const double l2 = lowPassMagnitude (f, fc[1]);
        const double l3 = lowPassMagnitude (f, fc[2]);
        switch (band)
        {
            case 0: return l1 * l2;
            case 1: return (1.0 - l1) * l2;
            case 2: return (1.0 - l2) * l3;
            default: return (1.0 - l2) * (1.0 - l3);
        }
    }
}

int LinearPhaseSplitter::fftOrderFor (int blockLength) noexcept
{
    int order = 0;
    while ((1 << order) < 2 * blockLength)
        ++order;
    return order;
}

void LinearPhaseSplitter::resizeBuffers()
{
    const auto blockLength = static_cast<size_t> (size);
    for (auto& v : input)
        v.assign (2 * blockLength, 0.0f);
    for (auto& v : spectrum)
        v.assign (4 * blockLength, 0.0f);
    for (auto& v : kernel)
        v.assign (2 * blockLength, 0.0f);
    for (auto& signal : output)
        for (auto& v : signal)
            v.assign (blockLength, 0.0f);
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    for (auto& v : input)
        std::fill (v.begin(), v.end(), 0.0f);
    for (auto& signal : output)
        for (auto& v : signal)
            std::fill (v.begin(), v.end(), 0.0f);
}

void LinearPhaseSplitter::runBlock (const BandSplit::Crossovers& crossovers, double sampleRate,
                                    std::vector<float>& scratch) noexcept
{
    if (crossovers != designed)
    {
        designed = crossovers;
        designKernels (sampleRate, scratch);
    }

    const auto blockLength = static_cast<std::ptrdiff_t> (size);
    for (size_t sig = 0; sig < BandSplit::numSignals; ++sig)
    {
        auto& history = input[sig];
        auto& transformed = spectrum[sig];

        // Previous and current block, so that the circular convolution's wrap-around only
        // spoils the first half, which is thrown away.
        std::copy (history.begin(), history.end(), transformed.begin());
        std::fill (transformed.begin() + 2 * blockLength, transformed.end(), 0.0f);
        fft->performRealOnlyForwardTransform (transformed.data());

        for (size_t b = 0; b < BandSplit::numBands; ++b)
        {
            multiplyDelayed (transformed, kernel[b], scratch);
            fft->performRealOnlyInverseTransform (scratch.data());
            std::copy (scratch.begin() + blockLength, scratch.begin() + 2 * blockLength, output[sig][b].begin());
        }

        std::copy (history.begin() + blockLength, history.end(), history.begin());
    }
}

void LinearPhaseSplitter::multiplyDelayed (const std::vector<float>& signalSpectrum, const std::vector<float>& bandKernel,
                                           std::vector<float>& product) noexcept
{
    // The kernels are zero-phase (centred on index 0, wrapping around). Multiplying bin k by
    // (-i)^k delays them by a quarter of the transform, N/2 samples, which makes them causal.
    const size_t bins = bandKernel.size();
    for (size_t k = 0; k < bins; k += 4)
    {
        const float* x = signalSpectrum.data() + 2 * k;
        const float* h = bandKernel.data() + k;
        float* y = product.data() + 2 * k;

        y[0] = x[0] * h[0];  y[1] = x[1] * h[0];   // times 1
        y[2] = x[3] * h[1];  y[3] = -x[2] * h[1];  // times -i
        y[4] = -x[4] * h[2]; y[5] = -x[5] * h[2];  // times -1
        y[6] = -x[7] * h[3]; y[7] = x[6] * h[3];   // times +i
    }
}

void LinearPhaseSplitter::designKernels (double sampleRate, std::vector<float>& scratch) noexcept
{
    const int bins = 2 * size;
    const auto tail = scratch.begin() + bins;

    for (size_t b = 0; b < BandSplit::numBands; ++b)
    {
        for (int k = 0; k < bins; ++k)
        {
            const double f = std::min (k, bins - k) * sampleRate / bins;
            scratch[static_cast<size_t> (2 * k)] = static_cast<float> (bandResponse (static_cast<int> (b), f, designed));
            scratch[static_cast<size_t> (2 * k + 1)] = 0.0f;
        }

        fft->performRealOnlyInverseTransform (scratch.data());
        windowImpulseResponse (scratch);
        std::fill (tail, scratch.end(), 0.0f);
        fft->performRealOnlyForwardTransform (scratch.data());

        // The windowed response is real and even, so its spectrum is real.
        for (size_t k = 0; k < static_cast<size_t> (bins); ++k)
            kernel[b][k] = scratch[2 * k];
    }
}

void LinearPhaseSplitter::windowImpulseResponse (std::vector<float>& scratch) const noexcept
{
    // N + 1 taps around the centre: flat over the middle half, raised-cosine over the outer
    // quarters, so the truncation does not ripple the band edges.
    const int bins = 2 * size;
    const int flat = size / 4;
    const int half = size / 2;
    for (int i = 0; i < bins; ++i)
    {
        const int r = std::min (i, bins - i);
        float weight = 1.0f;
        if (r > half)
            weight = 0.0f;
        else if (r > flat)
            weight = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (r - flat)
                                             / static_cast<float> (flat + 1));
        scratch[static_cast<size_t> (i)] *= weight;
    }
}
