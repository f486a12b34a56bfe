#include "LinearPhaseKernels.h"

#include "LinearPhaseSizes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Magnitude of a fourth-order Linkwitz-Riley low-pass at f for cut-off fc. Band responses
    // built from it (L1 L2, H1 L2, H2 L3, H2 H3 with H = 1 - L) sum to 1 at every frequency.
    double lowPassMagnitude (double f, double fc) noexcept
    {
        const double ratio = f / fc;
        const double ratioSquared = ratio * ratio;
        return 1.0 / (1.0 + ratioSquared * ratioSquared);
    }
}

void LinearPhaseKernels::prepare (int newBlockLength)
{
    blockLength = newBlockLength;
    const auto designPoints = static_cast<size_t> (LinearPhaseSizes::designPoints (blockLength));
    const auto points = static_cast<size_t> (LinearPhaseSizes::transformPoints (blockLength));

    design = std::make_unique<ComplexFft> (static_cast<int> (designPoints));
    convolution = std::make_unique<ComplexFft> (static_cast<int> (points));
    for (auto* buffer : { &pairGrid, &singleGrid, &response })
        *buffer = ComplexFft::makeBuffer (2 * designPoints);
    taps = ComplexFft::makeBuffer (2 * points);
    tapSpectrum = ComplexFft::makeBuffer (2 * points);
    for (auto& gains : kernels)
        gains.assign (points, 0.0f);
    makeWindow();

    crossovers = {};
    stepCount = nextStep = 0;
}

int LinearPhaseKernels::begin (const BandSplit::Crossovers& newCrossovers, double sampleRate) noexcept
{
    if (newCrossovers == crossovers && sampleRate == rate)
        return 0;

    // Kernels 0 and 1 hang on the two lower crossovers, kernel 2 on the two upper ones.
    const bool rateMoved = sampleRate != rate;
    const bool lowMoved = newCrossovers[0] != crossovers[0], midMoved = newCrossovers[1] != crossovers[1];
    const bool highMoved = newCrossovers[2] != crossovers[2];
    pairStale = rateMoved || lowMoved || midMoved;
    singleStale = rateMoved || midMoved || highMoved;
    crossovers = newCrossovers;
    rate = sampleRate;

    stepCount = nextStep = 0;
    steps[static_cast<size_t> (stepCount++)] = Stage::lowerTargets;
    steps[static_cast<size_t> (stepCount++)] = Stage::upperTargets;
    if (pairStale)
    {
        steps[static_cast<size_t> (stepCount++)] = Stage::pairResponse;
        steps[static_cast<size_t> (stepCount++)] = Stage::pairSpectrum;
    }
    if (singleStale)
    {
        steps[static_cast<size_t> (stepCount++)] = Stage::singleResponse;
        steps[static_cast<size_t> (stepCount++)] = Stage::singleSpectrum;
    }
    return stepCount;
}

void LinearPhaseKernels::abandon() noexcept
{
    if (! designing())
        return;
    crossovers = {};
    stepCount = nextStep = 0;
}

void LinearPhaseKernels::step() noexcept
{
    if (! designing())
        return;
    // The magnitudes take about as long as a transform, so they are sampled in two halves.
    const auto half = static_cast<size_t> (blockLength / 2), last = static_cast<size_t> (blockLength);
    switch (steps[static_cast<size_t> (nextStep++)])
    {
        case Stage::lowerTargets:
            sampleTargets (0, half);
            break;
        case Stage::upperTargets:
            sampleTargets (half, last + 1);
            break;
        case Stage::pairResponse:
            trimmedResponse (pairGrid.get());
            break;
        case Stage::pairSpectrum:
            spectrum (kernels[0], &kernels[1]);
            break;
        case Stage::singleResponse:
            trimmedResponse (singleGrid.get());
            break;
        case Stage::singleSpectrum:
            spectrum (kernels[2], nullptr);
            break;
    }
}

void LinearPhaseKernels::sampleTargets (size_t fromBin, size_t toBin) noexcept
{
    const auto bins = static_cast<size_t> (LinearPhaseSizes::designPoints (blockLength));
    const double binWidth = rate / static_cast<double> (bins);
    float* pair = pairGrid.get();
    float* single = singleGrid.get();
    for (size_t k = fromBin; k < toBin; ++k)
    {
        const double f = static_cast<double> (k) * binWidth;
        const double l1 = lowPassMagnitude (f, static_cast<double> (crossovers[0]));
        const double l2 = lowPassMagnitude (f, static_cast<double> (crossovers[1]));
        const double l3 = lowPassMagnitude (f, static_cast<double> (crossovers[2]));
        // A real, even magnitude, so the same value at k and at -k.
        const size_t mirror = (bins - k) % bins;
        if (pairStale)
        {
            pair[2 * k] = pair[2 * mirror] = static_cast<float> (l1 * l2);
            pair[2 * k + 1] = pair[2 * mirror + 1] = static_cast<float> ((1.0 - l1) * l2);
        }
        if (singleStale)
            single[2 * k] = single[2 * mirror] = static_cast<float> ((1.0 - l2) * l3);
    }
}

void LinearPhaseKernels::trimmedResponse (const float* grid) noexcept
{
    // Back to the zero-phase impulse response, which wraps around sample 0, and its N + 1
    // taps around the centre, windowed, onto the convolution's transform.
    design->inverse (grid, response.get());
    const auto bins = static_cast<size_t> (LinearPhaseSizes::designPoints (blockLength));
    const auto points = static_cast<size_t> (convolution->getSize());
    const auto reach = static_cast<size_t> (blockLength / 2);
    const float* h = response.get();
    float* t = taps.get();
    std::fill (t, t + 2 * points, 0.0f);
    auto place = [&] (size_t from, size_t to, size_t shift) {
        for (size_t i = from; i < to; ++i)
        {
            t[2 * (i - shift)] = h[2 * i] * window[i];
            t[2 * (i - shift) + 1] = h[2 * i + 1] * window[i];
        }
    };
    place (0, reach + 1, 0);
    // The taps before the centre go to the end of the shorter transform.
    place (bins - reach, bins, bins - points);
}

void LinearPhaseKernels::spectrum (std::vector<float>& first, std::vector<float>* second) noexcept
{
    // A real, even response has a real, even spectrum: the first kernel's is the real part,
    // the second's the imaginary part. The convolution's inverse transform is unscaled, so
    // the kernels carry its 1 / points.
    convolution->forward (taps.get(), tapSpectrum.get());
    const auto points = static_cast<size_t> (convolution->getSize());
    const float scale = 1.0f / static_cast<float> (points);
    const float* s = tapSpectrum.get();
    for (size_t k = 0; k < points; ++k)
    {
        first[k] = s[2 * k] * scale;
        if (second != nullptr)
            (*second)[k] = s[2 * k + 1] * scale;
    }
}

void LinearPhaseKernels::makeWindow()
{
    // N + 1 taps around the centre: flat over the middle half, raised-cosine over the outer
    // quarters, so the truncation does not ripple the band edges. The design's inverse
    // transform is unscaled, so the window carries its 1 / 2N.
    const int bins = LinearPhaseSizes::designPoints (blockLength);
    const int flat = blockLength / 4;
    const int half = blockLength / 2;
    const float scale = 1.0f / static_cast<float> (bins);
    window.assign (static_cast<size_t> (bins), 0.0f);
    for (int i = 0; i < bins; ++i)
    {
        const int r = std::min (i, bins - i);
        float weight = 1.0f;
        if (r > half)
            weight = 0.0f;
        else if (r > flat)
        {
            const float taper = static_cast<float> (r - flat) / static_cast<float> (flat + 1);
            weight = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * taper);
        }
        window[static_cast<size_t> (i)] = weight * scale;
    }
}
