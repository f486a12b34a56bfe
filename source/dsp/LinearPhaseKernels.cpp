#include "LinearPhaseKernels.h"

#include "LinearPhaseSizes.h"

#include <algorithm>
#include <tuple>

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

void LinearPhaseKernels::prepare (int newBlockLength, Layouts layouts, Design design)
{
    blockLength = newBlockLength;
    keepsReal = layouts == Layouts::halvedAndReal;
    designsAtOnce = design == Design::atOnce;
    const auto points = static_cast<size_t> (LinearPhaseSizes::windowPoints (blockLength));

    ownSpace.reset();
    if (! designsAtOnce)
        ownSpace = std::make_unique<LinearPhaseDesignSpace> (blockLength);
    space = ownSpace.get();
    for (auto& kernel : spectra)
        for (auto& partition : kernel)
            partition = ComplexFft::makeBuffer (2 * points);
    for (auto& kernel : realSpectra)
        for (auto& partition : kernel)
            partition = keepsReal ? ComplexFft::makeBuffer (points + 2) : ComplexFft::Buffer();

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
    addStep ({ Stage::lowerTargets });
    addStep ({ Stage::upperTargets });
    for (auto [stale, responseStage, partitionStage] : { std::tuple { pairStale, Stage::pairResponse, Stage::pairPartition },
                                                         std::tuple { singleStale, Stage::singleResponse, Stage::singlePartition } })
    {
        if (! stale)
            continue;
        addStep ({ responseStage });
        for (size_t part = 0; part < numPartitions; ++part)
            for (size_t half = 0; half < 2; ++half)
                addStep ({ partitionStage, part, half });
    }
    if (! designsAtOnce)
        return stepCount;

    space = &LinearPhaseDesignSpace::ofThisThread (blockLength);
    while (designing())
        step();
    space = nullptr;
    return 0;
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
    const auto& next = steps[static_cast<size_t> (nextStep++)];
    switch (next.stage)
    {
        case Stage::lowerTargets:
            sampleTargets (0, half);
            break;
        case Stage::upperTargets:
            sampleTargets (half, last + 1);
            break;
        case Stage::pairResponse:
            space->design.inverse (space->pairGrid.get(), space->response.get());
            break;
        case Stage::pairPartition:
            pairPartition (next);
            break;
        case Stage::singleResponse:
            space->design.inverse (space->singleGrid.get(), space->response.get());
            break;
        case Stage::singlePartition:
            singlePartition (next);
            break;
    }
}

void LinearPhaseKernels::sampleTargets (size_t fromBin, size_t toBin) noexcept
{
    const auto bins = static_cast<size_t> (LinearPhaseSizes::designPoints (blockLength));
    const double binWidth = rate / static_cast<double> (bins);
    float* pair = space->pairGrid.get();
    float* single = space->singleGrid.get();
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

void LinearPhaseKernels::transformPartition (const Step& step) noexcept
{
    // The zero-phase response wraps around sample 0 of the design grid and reaches half a block
    // either side. Delayed by that half block it is causal: partition 0 takes the taps before
    // the centre (from the grid's end), partition 1 the centre and the taps after it, up to the
    // last one, which opens the hop after the others. Each is zero-padded to the convolution's
    // window and transformed, one half of the bins per step; the second half's step finds the
    // taps its first half placed.
    float* t = space->taps.get();
    float* reach = space->reach.get();
    const auto& window = space->window;
    if (step.half == 0)
    {
        const auto bins = static_cast<size_t> (LinearPhaseSizes::designPoints (blockLength));
        const auto hop = static_cast<size_t> (LinearPhaseSizes::hop (blockLength));
        const size_t first = step.partition == 0 ? bins - hop : 0;
        const float* h = space->response.get();
        for (size_t n = 0; n < hop; ++n)
        {
            t[2 * n] = h[2 * (first + n)] * window[first + n];
            t[2 * n + 1] = h[2 * (first + n) + 1] * window[first + n];
        }
        const bool lastTap = step.partition == 1;
        reach[0] = lastTap ? h[2 * hop] * window[hop] : 0.0f;
        reach[1] = lastTap ? h[2 * hop + 1] * window[hop] : 0.0f;
    }
    space->convolution.forwardHalf (t, reach, step.half, space->tapSpectrum.get());
}

void LinearPhaseKernels::pairPartition (const Step& step) noexcept
{
    // Kernel 0's taps are the real part, kernel 1's the imaginary part, so the spectrum is
    // S = K0 + i K1; with K0 and K1 the spectra of real taps, conj (S (-k)) = K0 (k) - i K1 (k)
    // tells them apart. Bin -k of an even bin is even, of an odd bin odd, so each half holds
    // its own mirror images. The convolution's inverse transform is unscaled, so every
    // spectrum carries its 1 / N.
    transformPartition (step);
    const auto points = static_cast<size_t> (space->convolution.hopPoints());
    const float scale = 1.0f / static_cast<float> (space->convolution.windowPoints());
    const auto offset = space->convolution.halfOffset (step.half);
    const float* s = space->tapSpectrum.get() + offset;
    float* k0 = spectra[0][step.partition].get() + offset;
    float* k1 = spectra[1][step.partition].get() + offset;
    for (size_t j = 0; j < points; ++j)
    {
        // Bin 2 j mirrors to 2 (points - j), bin 2 j + 1 to 2 (points - j - 1) + 1.
        const size_t mirror = step.half == 0 ? (points - j) % points : points - 1 - j;
        const float ar = s[j], ai = s[points + j], br = s[mirror], bi = -s[points + mirror];
        k0[j] = 0.5f * (ar + br) * scale;
        k0[points + j] = 0.5f * (ai + bi) * scale;
        k1[j] = 0.5f * (ai - bi) * scale;
        k1[points + j] = -0.5f * (ar - br) * scale;
    }
    keepRealBins (0, step);
    keepRealBins (1, step);
}

void LinearPhaseKernels::singlePartition (const Step& step) noexcept
{
    transformPartition (step);
    const auto points = static_cast<size_t> (space->convolution.hopPoints());
    const float scale = 1.0f / static_cast<float> (space->convolution.windowPoints());
    const auto offset = space->convolution.halfOffset (step.half);
    const float* s = space->tapSpectrum.get() + offset;
    float* k2 = spectra[2][step.partition].get() + offset;
    for (size_t j = 0; j < 2 * points; ++j)
        k2[j] = s[j] * scale;
    keepRealBins (2, step);
}

void LinearPhaseKernels::keepRealBins (size_t kernel, const Step& step) noexcept
{
    if (! keepsReal)
        return;
    // The half's bins in order, up to bin N / 2 (an even one).
    const auto points = static_cast<size_t> (space->convolution.hopPoints()), bins = points + 1;
    const float* halved = spectra[kernel][step.partition].get() + space->convolution.halfOffset (step.half);
    float* real = realSpectra[kernel][step.partition].get();
    for (size_t j = 0, k = step.half; k < bins; ++j, k += 2)
    {
        real[k] = halved[j];
        real[bins + k] = halved[points + j];
    }
}
