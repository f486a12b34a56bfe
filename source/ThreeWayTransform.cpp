/*
 * Runs a complex transform of 3 H points as three H-point transforms joined by a radix-3 pass over
 * a caller-chosen range of bins. Going forward, the caller fills the parts, transforms the three
 * of them, then combines; going back, it splits the bins into the parts first and transforms them
 * afterwards. Both directions share the same part and result buffers, so a forward and an inverse
 * run on one object must not be interleaved.
 */
#include "ThreeWayTransform.h"

#include "IndependentIterations.h"

#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr float halfRootThree = 0.86602540378443864676f;
}

ThreeWayTransform::ThreeWayTransform (int partPoints) : size (partPoints), fft (partPoints)
{
    const auto n = static_cast<size_t> (size);
    for (auto* set : { &parts, &spectra })
        for (auto& split : *set)
            for (auto& buffer : split)
                buffer = ComplexFft::makeBuffer (n);
    // Part 0 would be multiplied by 1 throughout, so only r = 1 and 2 have tables, stored at r -
    // 1.
    for (size_t r = 1; r < numParts; ++r)
    {
        auto& t = twiddles[r - 1];
        t = { ComplexFft::makeBuffer (n), ComplexFft::makeBuffer (n) };
        for (size_t k = 0; k < n; ++k)
        {
            // The angle is worked out in double and rounded only when stored. With H = 4, r = 2
            // and k = 3 it is -2 pi * 6 / 12 = -pi, giving the factor -1.
            const double angle = -twoPi * static_cast<double> (r * k) / static_cast<double> (3 * n);
            t[0][k] = static_cast<float> (std::cos (angle));
            t[1][k] = static_cast<float> (std::sin (angle));
        }
    }
}

void ThreeWayTransform::forwardPart (size_t r) noexcept
{
    // Reads the part and writes the result buffer, so the three parts can be transformed in any
    // order, but the whole of them must be done before combineForward reads the results.
    fft.forward (parts[r][0].get(), parts[r][1].get(), spectra[r][0].get(), spectra[r][1].get());
}

void ThreeWayTransform::inversePart (size_t r) noexcept
{
    // Takes the part that splitInverse filled, so the split must have covered k from 0 to H before
    // this runs. The result buffer it overwrites is the one forwardPart uses.
    fft.inverse (parts[r][0].get(), parts[r][1].get(), spectra[r][0].get(), spectra[r][1].get());
}

void ThreeWayTransform::combineForward (float* outReal, float* outImaginary, size_t from, size_t to) const noexcept
{
    // With a = F0, b = w^k F1, c = w^2k F2 (w the 3H-point root): bin k is a + b + c, bins
    // k + H and k + 2H are a - (b + c) / 2 -+ i sqrt(3)/2 (b - c).
    const auto n = static_cast<size_t> (size);
    // The restrict qualifiers promise that the output arrays overlap neither each other nor the
    // internal buffers.
    const float* __restrict ar = spectra[0][0].get();
    const float* __restrict ai = spectra[0][1].get();
    const float* __restrict f1r = spectra[1][0].get();
    const float* __restrict f1i = spectra[1][1].get();
    const float* __restrict f2r = spectra[2][0].get();
    const float* __restrict f2i = spectra[2][1].get();
    const float* __restrict t1r = twiddles[0][0].get();
    const float* __restrict t1i = twiddles[0][1].get();
    const float* __restrict t2r = twiddles[1][0].get();
    const float* __restrict t2i = twiddles[1][1].get();
    float* __restrict x0r = outReal;
    float* __restrict x0i = outImaginary;
    float* __restrict x1r = outReal + n;
    float* __restrict x1i = outImaginary + n;
    float* __restrict x2r = outReal + 2 * n;
    float* __restrict x2i = outImaginary + 2 * n;
    INDEPENDENT_ITERATIONS
    for (size_t k = from; k < to; ++k)
    {
        // Multiplies the results of parts 1 and 2 by their twiddles; the sum and difference below
        // are then shared by the three output bins.
        const float br = f1r[k] * t1r[k] - f1i[k] * t1i[k], bi = f1r[k] * t1i[k] + f1i[k] * t1r[k];
        const float cr = f2r[k] * t2r[k] - f2i[k] * t2i[k], ci = f2r[k] * t2i[k] + f2i[k] * t2r[k];
        const float sr = br + cr, si = bi + ci, dr = br - cr, di = bi - ci;
        // For real a = 1, b = 2, c = 3 the sum is 5 and the difference -1, so m = 1 - 2.5 = -1.5.
        // The bins become 6, -1.5 + 0.866i and -1.5 - 0.866i.
        const float mr = ar[k] - 0.5f * sr, mi = ai[k] - 0.5f * si;
        x0r[k] = ar[k] + sr;
        x0i[k] = ai[k] + si;
        x1r[k] = mr + halfRootThree * di;
        x1i[k] = mi - halfRootThree * dr;
        x2r[k] = mr - halfRootThree * di;
        x2i[k] = mi + halfRootThree * dr;
    }
}

void ThreeWayTransform::splitInverse (const float* inReal, const float* inImaginary, size_t from, size_t to) noexcept
{
    // With a, b, c bins k, k + H, k + 2H and v = conj (w) the inverse's 3H-point root: part 0
    // is a + b + c, parts 1 and 2 are a - (b + c) / 2 +- i sqrt(3)/2 (b - c), times v^k and
    // v^2k.
    const auto n = static_cast<size_t> (size);
    // The input must not overlap the part buffers, which are written while it is still being read.
    const float* __restrict ar = inReal;
    const float* __restrict ai = inImaginary;
    const float* __restrict br = inReal + n;
    const float* __restrict bi = inImaginary + n;
    const float* __restrict cr = inReal + 2 * n;
    const float* __restrict ci = inImaginary + 2 * n;
    const float* __restrict t1r = twiddles[0][0].get();
    const float* __restrict t1i = twiddles[0][1].get();
    const float* __restrict t2r = twiddles[1][0].get();
    const float* __restrict t2i = twiddles[1][1].get();
    float* __restrict q0r = parts[0][0].get();
    float* __restrict q0i = parts[0][1].get();
    float* __restrict q1r = parts[1][0].get();
    float* __restrict q1i = parts[1][1].get();
    float* __restrict q2r = parts[2][0].get();
    float* __restrict q2i = parts[2][1].get();
    INDEPENDENT_ITERATIONS
    for (size_t k = from; k < to; ++k)
    {
        const float sr = br[k] + cr[k], si = bi[k] + ci[k], dr = br[k] - cr[k], di = bi[k] - ci[k];
        const float mr = ar[k] - 0.5f * sr, mi = ai[k] - 0.5f * si;
        const float ur = mr - halfRootThree * di, ui = mi + halfRootThree * dr; // + i sqrt(3)/2 d
        const float vr = mr + halfRootThree * di, vi = mi - halfRootThree * dr; // - i sqrt(3)/2 d
        q0r[k] = ar[k] + sr;
        q0i[k] = ai[k] + si;
        // Multiplying by the conjugate twiddle reuses the forward tables: (ur + i ui)(t1r - i
        // t1i). Neither this pass nor the forward one applies a scale factor.
        q1r[k] = ur * t1r[k] + ui * t1i[k];
        q1i[k] = ui * t1r[k] - ur * t1i[k];
        q2r[k] = vr * t2r[k] + vi * t2i[k];
        q2i[k] = vi * t2r[k] - vr * t2i[k];
    }
}
