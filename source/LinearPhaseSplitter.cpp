#include "LinearPhaseSplitter.h"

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

    constexpr size_t mid = BandSplit::mid, side = BandSplit::side, synth = BandSplit::synth;
    constexpr size_t real = 0, imaginary = 1;
}

int LinearPhaseSplitter::fftOrderFor (int blockLength) noexcept
{
    int order = 0;
    while ((1 << order) < 2 * blockLength)
        ++order;
    return order;
}

void LinearPhaseSplitter::prepare (int blockLength)
{
    size = blockLength;
    fft = std::make_unique<ComplexFft> (fftOrderFor (size));

    const auto n = static_cast<size_t> (size);
    for (auto& history : input)
        history.assign (2 * n, 0.0f);
    for (auto& frames : output)
        frames = ComplexFft::makeBuffer (4 * n);
    for (auto* buffer : { &timeData, &spectrum, &product, &response })
        *buffer = ComplexFft::makeBuffer (2 * points());
    for (auto& gains : kernel)
        gains.assign (points(), 0.0f);
    makeWindow();

    clear();
    designed = {}; // so that the first completed block designs fresh kernels
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    for (auto& history : input)
        std::fill (history.begin(), history.end(), 0.0f);
    for (auto& frames : output)
        std::fill (frames.get(), frames.get() + 4 * static_cast<size_t> (size), 0.0f);
    trailingZeros.fill (2 * size);
    outputSilent.fill (true);
}

void LinearPhaseSplitter::write (int signal, const float* samples, int numSamples) noexcept
{
    const auto sig = static_cast<size_t> (signal);
    std::copy (samples, samples + numSamples, input[sig].begin() + size + pos);

    int last = numSamples - 1;
    while (last >= 0 && samples[last] == 0.0f)
        --last;
    trailingZeros[sig] = last < 0 ? std::min (trailingZeros[sig] + numSamples, 2 * size) : numSamples - 1 - last;
}

void LinearPhaseSplitter::advance (int numSamples, const BandSplit::Crossovers& crossovers, double sampleRate) noexcept
{
    pos += numSamples;
    if (pos < size)
        return;

    if (crossovers != designed)
    {
        const auto previous = designed;
        designed = crossovers;
        designKernels (previous, sampleRate);
    }
    runBlock();
    pos = 0;
}

void LinearPhaseSplitter::runBlock() noexcept
{
    // Mid and side share their transforms; a signal on its own (a mono input's mid, the
    // synthetic side) takes them alone, so that nothing of another leaks into it.
    const bool pairMidAndSide = ! isSilent (mid) && ! isSilent (side);
    if (pairMidAndSide)
        convolveMidAndSide();

    for (size_t sig = 0; sig < numSignals; ++sig)
    {
        if (isSilent (sig))
            silence (sig);
        else if (! (pairMidAndSide && sig != synth))
            convolveAlone (sig);
    }

    const auto n = static_cast<std::ptrdiff_t> (size);
    for (auto& history : input)
        std::copy (history.begin() + n, history.end(), history.begin());
}

void LinearPhaseSplitter::silence (size_t signal) noexcept
{
    if (! outputSilent[signal])
        std::fill (output[signal].get(), output[signal].get() + 4 * static_cast<size_t> (size), 0.0f);
    outputSilent[signal] = true;
}

void LinearPhaseSplitter::transform (const float* real, const float* imaginary) noexcept
{
    // Previous and current block, so that the circular convolution's wrap-around only
    // spoils the first half, which is thrown away.
    float* z = timeData.get();
    for (size_t t = 0; t < points(); ++t)
    {
        z[2 * t] = real[t];
        z[2 * t + 1] = imaginary != nullptr ? imaginary[t] : 0.0f;
    }
    fft->forward (z, spectrum.get());
}

void LinearPhaseSplitter::filter (const std::vector<float>& gains) noexcept
{
    const float* x = spectrum.get();
    float* y = product.get();
    for (size_t k = 0; k < points(); ++k)
    {
        y[2 * k] = x[2 * k] * gains[k];
        y[2 * k + 1] = x[2 * k + 1] * gains[k];
    }
    fft->inverse (y, response.get());
}

void LinearPhaseSplitter::filter (const std::vector<float>& realGains, const std::vector<float>& imaginaryGains) noexcept
{
    // One real signal through two real, even spectra at once: the first band's response
    // comes out as the real part, the second's as the imaginary part.
    const float* x = spectrum.get();
    float* y = product.get();
    for (size_t k = 0; k < points(); ++k)
    {
        const float re = x[2 * k], im = x[2 * k + 1], g = realGains[k], h = imaginaryGains[k];
        y[2 * k] = re * g - im * h;
        y[2 * k + 1] = re * h + im * g;
    }
    fft->inverse (y, response.get());
}

void LinearPhaseSplitter::copyPart (size_t part, size_t signal, size_t band) noexcept
{
    // The kernels are zero-phase (centred on sample 0, wrapping around); reading the result
    // N/2 samples early delays them by N/2, which makes them causal.
    const auto n = static_cast<size_t> (size);
    const float* z = response.get() + n + part;
    float* frames = output[signal].get() + band;
    for (size_t i = 0; i < n; ++i)
        frames[4 * i] = z[2 * i];
}

void LinearPhaseSplitter::completeTopBand (size_t signal) noexcept
{
    const auto n = static_cast<size_t> (size);
    const float* delayed = input[signal].data() + n / 2;
    float* frames = output[signal].get();
    for (size_t i = 0; i < n; ++i)
    {
        float* frame = frames + 4 * i;
        frame[3] = delayed[i] - (frame[0] + frame[1] + frame[2]);
    }
    outputSilent[signal] = false;
}

void LinearPhaseSplitter::convolveMidAndSide() noexcept
{
    // Mid as the real part, side as the imaginary part: a real kernel keeps them apart.
    transform (input[mid].data(), input[side].data());
    for (size_t b = 0; b < kernel.size(); ++b)
    {
        filter (kernel[b]);
        copyPart (real, mid, b);
        copyPart (imaginary, side, b);
    }
    completeTopBand (mid);
    completeTopBand (side);
}

void LinearPhaseSplitter::convolveAlone (size_t signal) noexcept
{
    transform (input[signal].data(), nullptr);
    filter (kernel[0], kernel[1]);
    copyPart (real, signal, 0);
    copyPart (imaginary, signal, 1);
    filter (kernel[2]);
    copyPart (real, signal, 2);
    completeTopBand (signal);
}

void LinearPhaseSplitter::designKernels (const BandSplit::Crossovers& previous, double sampleRate) noexcept
{
    // Bands 0 and 1 hang on the two lower crossovers, band 2 on the two upper ones.
    const bool lowMoved = designed[0] != previous[0], midMoved = designed[1] != previous[1];
    const bool highMoved = designed[2] != previous[2];
    const std::array<bool, numBands - 1> stale { lowMoved || midMoved, lowMoved || midMoved, midMoved || highMoved };

    // Each band's target magnitude, parked in its kernel.
    const auto bins = points();
    const double binWidth = sampleRate / static_cast<double> (bins);
    for (size_t k = 0; k <= bins / 2; ++k)
    {
        const double f = static_cast<double> (k) * binWidth;
        const double l1 = lowPassMagnitude (f, designed[0]);
        const double l2 = lowPassMagnitude (f, designed[1]);
        const double l3 = lowPassMagnitude (f, designed[2]);
        const std::array<double, numBands - 1> target { l1 * l2, (1.0 - l1) * l2, (1.0 - l2) * l3 };
        for (size_t b = 0; b < kernel.size(); ++b)
            if (stale[b])
                kernel[b][k] = kernel[b][(bins - k) % bins] = static_cast<float> (target[b]);
    }

    // Two kernels at a time, as the real and imaginary part: a real, even magnitude has a
    // real, even impulse response, and so does its windowed response.
    auto design = [this, bins] (std::vector<float>& first, std::vector<float>* second) {
        float* z = timeData.get();
        for (size_t k = 0; k < bins; ++k)
        {
            z[2 * k] = first[k];
            z[2 * k + 1] = second != nullptr ? (*second)[k] : 0.0f;
        }

        // Back to the zero-phase impulse response, trimmed by the window, and forward again.
        fft->inverse (z, response.get());
        float* h = response.get();
        for (size_t i = 0; i < bins; ++i)
        {
            h[2 * i] *= window[i];
            h[2 * i + 1] *= window[i];
        }
        fft->forward (h, product.get());

        // The convolution's inverse transform is unscaled, so the kernel carries its 1 / 2N.
        const float scale = 1.0f / static_cast<float> (bins);
        for (size_t k = 0; k < bins; ++k)
        {
            first[k] = product[2 * k] * scale;
            if (second != nullptr)
                (*second)[k] = product[2 * k + 1] * scale;
        }
    };
    if (stale[0])
        design (kernel[0], &kernel[1]);
    if (stale[2])
        design (kernel[2], nullptr);
}

void LinearPhaseSplitter::makeWindow()
{
    // N + 1 taps around the centre: flat over the middle half, raised-cosine over the outer
    // quarters, so the truncation does not ripple the band edges. The design's inverse
    // transform is unscaled, so the window carries its 1 / 2N.
    const int bins = 2 * size;
    const int flat = size / 4;
    const int half = size / 2;
    const float scale = 1.0f / static_cast<float> (bins);
    window.assign (static_cast<size_t> (bins), 0.0f);
    for (int i = 0; i < bins; ++i)
    {
        const int r = std::min (i, bins - i);
        float weight = 1.0f;
        if (r > half)
            weight = 0.0f;
        else if (r > flat)
            weight = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (r - flat)
                                             / static_cast<float> (flat + 1));
        window[static_cast<size_t> (i)] = weight * scale;
    }
}
