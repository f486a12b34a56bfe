#include "LinearPhaseSplitter.h"

#include "FiniteSamples.h"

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
    for (auto& frames : output)
        frames = ComplexFft::makeBuffer (numBands * n);
    for (auto* buffer : { &midSideHistory, &synthHistory, &spectrum, &product, &response, &scratch })
        *buffer = ComplexFft::makeBuffer (2 * points());
    for (auto& gains : kernel)
        gains.assign (2 * points(), 0.0f);
    makeWindow();

    clear();
    designed = {}; // so that the first completed block designs fresh kernels
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    for (auto* history : { &midSideHistory, &synthHistory })
        std::fill (history->get(), history->get() + 2 * points(), 0.0f);
    for (auto& frames : output)
        std::fill (frames.get(), frames.get() + numBands * static_cast<size_t> (size), 0.0f);
    trailingZeros.fill (2 * size);
    outputSilent.fill (true);
}

void LinearPhaseSplitter::write (int signal, const float* samples, int numSamples) noexcept
{
    const auto sig = static_cast<size_t> (signal);
    float* history = (sig == synth ? synthHistory.get() : midSideHistory.get() + sig) + 2 * static_cast<size_t> (size + pos);
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        history[2 * i] = samples[i];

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
    if (isSilent (mid) && isSilent (side))
    {
        silence (mid);
        silence (side);
    }
    else
    {
        convolveMidAndSide();
        // A signal that is exactly zero stays exactly zero (a mono input stays mono).
        for (auto sig : { mid, side })
            if (isSilent (sig))
                silence (sig);
            else
                silenceIfNotFinite (sig);
    }

    if (isSilent (synth))
        silence (synth);
    else
    {
        convolveSynth();
        silenceIfNotFinite (synth);
    }

    // Previous and current block, so that the circular convolution's wrap-around only
    // spoils the first half, which is thrown away.
    for (auto* history : { &midSideHistory, &synthHistory })
        std::copy (history->get() + points(), history->get() + 2 * points(), history->get());
}

void LinearPhaseSplitter::silence (size_t signal) noexcept
{
    if (! outputSilent[signal])
        std::fill (output[signal].get(), output[signal].get() + numBands * static_cast<size_t> (size), 0.0f);
    outputSilent[signal] = true;
}

void LinearPhaseSplitter::silenceIfNotFinite (size_t signal) noexcept
{
    // Input near the top of the float range can overflow a transform, and then every band
    // value of the block with it. Such a block is dropped; the history carries the cause
    // out within two blocks.
    const auto frames = 4 * static_cast<size_t> (size);
    if (! FiniteSamples::all (output[signal].get(), frames))
        std::fill (output[signal].get(), output[signal].get() + frames, 0.0f);
}

void LinearPhaseSplitter::filter (const std::vector<float>& gains) noexcept
{
    const float* x = spectrum.get();
    float* y = product.get();
    const float* g = gains.data();
    for (size_t k = 0; k < 2 * points(); ++k)
        y[k] = x[k] * g[k];
    fft->inverse (y, response.get());
}

void LinearPhaseSplitter::filter (const std::vector<float>& realGains, const std::vector<float>& imaginaryGains) noexcept
{
    // One real signal through two real, even spectra at once: the first band's response
    // comes out as the real part, the second's as the imaginary part.
    const float* x = spectrum.get();
    float* y = product.get();
    for (size_t k = 0; k < 2 * points(); k += 2)
    {
        const float re = x[k], im = x[k + 1], g = realGains[k], h = imaginaryGains[k];
        y[k] = re * g - im * h;
        y[k + 1] = re * h + im * g;
    }
    fft->inverse (y, response.get());
}

void LinearPhaseSplitter::copyParts (Destination realPart, Destination imaginaryPart) noexcept
{
    // The kernels are zero-phase (centred on sample 0, wrapping around); reading the result
    // N/2 samples early delays them by N/2, which makes them causal.
    const auto n = static_cast<size_t> (size);
    const float* z = response.get() + n;
    float* re = output[realPart.signal].get() + realPart.band;
    float* im = output[imaginaryPart.signal].get() + imaginaryPart.band;
    for (size_t i = 0; i < n; ++i)
    {
        re[numBands * i] = z[2 * i];
        im[numBands * i] = z[2 * i + 1];
    }
}

void LinearPhaseSplitter::copyRealPart (Destination realPart) noexcept
{
    const auto n = static_cast<size_t> (size);
    const float* z = response.get() + n;
    float* re = output[realPart.signal].get() + realPart.band;
    for (size_t i = 0; i < n; ++i)
        re[numBands * i] = z[2 * i];
}

void LinearPhaseSplitter::completeTopBand (const float* history, size_t part, size_t signal) noexcept
{
    const auto n = static_cast<size_t> (size);
    const float* delayed = history + n + part; // N/2 complex points in
    float* frames = output[signal].get();
    for (size_t i = 0; i < n; ++i)
    {
        float* frame = frames + numBands * i;
        frame[numBands - 1] = delayed[2 * i] - (frame[0] + frame[1] + frame[2]);
    }
    outputSilent[signal] = false;
}

void LinearPhaseSplitter::convolveMidAndSide() noexcept
{
    fft->forward (midSideHistory.get(), spectrum.get());
    for (size_t b = 0; b < kernel.size(); ++b)
    {
        filter (kernel[b]);
        copyParts ({ mid, b }, { side, b });
    }
    completeTopBand (midSideHistory.get(), real, mid);
    completeTopBand (midSideHistory.get(), imaginary, side);
}

void LinearPhaseSplitter::convolveSynth() noexcept
{
    fft->forward (synthHistory.get(), spectrum.get());
    filter (kernel[0], kernel[1]);
    copyParts ({ synth, 0 }, { synth, 1 });
    filter (kernel[2]);
    copyRealPart ({ synth, 2 });
    completeTopBand (synthHistory.get(), real, synth);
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
        const double l1 = lowPassMagnitude (f, static_cast<double> (designed[0]));
        const double l2 = lowPassMagnitude (f, static_cast<double> (designed[1]));
        const double l3 = lowPassMagnitude (f, static_cast<double> (designed[2]));
        const std::array<double, numBands - 1> target { l1 * l2, (1.0 - l1) * l2, (1.0 - l2) * l3 };
        for (size_t b = 0; b < kernel.size(); ++b)
            if (stale[b])
                kernel[b][2 * k] = kernel[b][2 * ((bins - k) % bins)] = static_cast<float> (target[b]);
    }

    // Two kernels at a time, as the real and imaginary part: a real, even magnitude has a
    // real, even impulse response, and so does its windowed response.
    auto design = [this, bins] (std::vector<float>& first, std::vector<float>* second) {
        float* z = scratch.get();
        for (size_t k = 0; k < bins; ++k)
        {
            z[2 * k] = first[2 * k];
            z[2 * k + 1] = second != nullptr ? (*second)[2 * k] : 0.0f;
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
            first[2 * k] = first[2 * k + 1] = product[2 * k] * scale;
            if (second != nullptr)
                (*second)[2 * k] = (*second)[2 * k + 1] = product[2 * k + 1] * scale;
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
        {
            const float taper = static_cast<float> (r - flat) / static_cast<float> (flat + 1);
            weight = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * taper);
        }
        window[static_cast<size_t> (i)] = weight * scale;
    }
}
