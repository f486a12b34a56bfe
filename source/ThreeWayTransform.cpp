#include "ThreeWayTransform.h"

#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr float halfRootThree = 0.86602540378443864676f;
}

ThreeWayTransform::ThreeWayTransform (int partPoints) : size (partPoints), fft (partPoints)
{
    const auto n = static_cast<size_t> (size);
    for (size_t r = 0; r < numParts; ++r)
    {
        parts[r] = ComplexFft::makeBuffer (2 * n);
        spectra[r] = ComplexFft::makeBuffer (2 * n);
    }
    for (size_t r = 1; r < numParts; ++r)
    {
        auto& t = twiddles[r - 1];
        t.resize (2 * n);
        for (size_t k = 0; k < n; ++k)
        {
            const double angle = -twoPi * static_cast<double> (r * k) / static_cast<double> (3 * n);
            t[2 * k] = static_cast<float> (std::cos (angle));
            t[2 * k + 1] = static_cast<float> (std::sin (angle));
        }
    }
}

void ThreeWayTransform::combineForward (float* out, size_t from, size_t to) const noexcept
{
    // With a = F0, b = w^k F1, c = w^2k F2 (w the 3H-point root): bin k is a + b + c, bins
    // k + H and k + 2H are a - (b + c) / 2 -+ i sqrt(3)/2 (b - c).
    const auto n = static_cast<size_t> (size);
    const float *f0 = spectra[0].get(), *f1 = spectra[1].get(), *f2 = spectra[2].get();
    const float *t1 = twiddles[0].data(), *t2 = twiddles[1].data();
    float *x0 = out, *x1 = out + 2 * n, *x2 = out + 4 * n;
    for (size_t k = from; k < to; ++k)
    {
        const size_t re = 2 * k, im = 2 * k + 1;
        const float br = f1[re] * t1[re] - f1[im] * t1[im], bi = f1[re] * t1[im] + f1[im] * t1[re];
        const float cr = f2[re] * t2[re] - f2[im] * t2[im], ci = f2[re] * t2[im] + f2[im] * t2[re];
        const float sr = br + cr, si = bi + ci, dr = br - cr, di = bi - ci;
        const float mr = f0[re] - 0.5f * sr, mi = f0[im] - 0.5f * si;
        x0[re] = f0[re] + sr;
        x0[im] = f0[im] + si;
        x1[re] = mr + halfRootThree * di;
        x1[im] = mi - halfRootThree * dr;
        x2[re] = mr - halfRootThree * di;
        x2[im] = mi + halfRootThree * dr;
    }
}

void ThreeWayTransform::combineInverseMiddle (float* out, size_t from, size_t to) const noexcept
{
    // The inverse's roots are the conjugates: point k + H is a - (b + c) / 2 + i sqrt(3)/2
    // (b - c), with b = conj (w^k) G1 and c = conj (w^2k) G2.
    const float *g0 = spectra[0].get(), *g1 = spectra[1].get(), *g2 = spectra[2].get();
    const float *t1 = twiddles[0].data(), *t2 = twiddles[1].data();
    for (size_t k = from; k < to; ++k)
    {
        const size_t re = 2 * k, im = 2 * k + 1;
        const float br = g1[re] * t1[re] + g1[im] * t1[im], bi = g1[im] * t1[re] - g1[re] * t1[im];
        const float cr = g2[re] * t2[re] + g2[im] * t2[im], ci = g2[im] * t2[re] - g2[re] * t2[im];
        const float sr = br + cr, si = bi + ci, dr = br - cr, di = bi - ci;
        out[re] = g0[re] - 0.5f * sr - halfRootThree * di;
        out[im] = g0[im] - 0.5f * si + halfRootThree * dr;
    }
}
