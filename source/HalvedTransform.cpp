/*
 * Splits a complex transform of N points over two neighbouring hops into its even and its odd
 * bins, each half found by one transform of N / 2 points, and rebuilds just the later hop from
 * them. secondHop() needs inverseHalf() to have run for both halves first. forwardHalf() and
 * secondHop() share the work buffer, so the pointer secondHop() returns holds its result only
 * until the next call of either.
 */
#include "HalvedTransform.h"

#include <juce_core/juce_core.h>

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

HalvedTransform::HalvedTransform (int windowPoints) : hop (windowPoints / 2), fft (windowPoints / 2)
{
    const auto floats = 2 * static_cast<std::size_t> (hop);
    cosines = ComplexFft::makeBuffer (floats);
    sines = ComplexFft::makeBuffer (floats);
    for (auto* buffer : { &work, &transformed, &evenResult, &oddResult })
        *buffer = ComplexFft::makeBuffer (floats);

    // Twiddle e^(-i t) = cos t - i sin t for t = 2 pi n / N, in double so that the step adds
    // no more error than the transforms' own.
    for (std::size_t n = 0; n < static_cast<std::size_t> (hop); ++n)
    {
        // N is 2 * hop: for N = 8, n = 1 gives 45 degrees, so c and s are both about 0.7071.
        const double angle = juce::MathConstants<double>::twoPi * static_cast<double> (n) / static_cast<double> (2 * hop);
        const auto c = static_cast<float> (std::cos (angle)), s = static_cast<float> (std::sin (angle));
        // One table entry per float, the sine negated for the imaginary part, so both parts of a
        // point take the same multiply and add.
        cosines[2 * n] = cosines[2 * n + 1] = c;
        sines[2 * n] = s;
        sines[2 * n + 1] = -s;
    }
}

void HalvedTransform::twiddle (const float* older, const float* newer) noexcept
{
    // (older - newer) w, with w = c - i s: real part re c + im s, imaginary part im c - re s.
    const auto floats = 2 * static_cast<std::size_t> (hop);
    const float* __restrict c = cosines.get();
    const float* __restrict s = sines.get();
    float* __restrict out = work.get();
    std::size_t i = 0;
#if defined(__SSE2__)
    // The callers' hops are read unaligned; the tables and work come from makeBuffer() and allow
    // aligned access.
    for (; i + 4 <= floats; i += 4)
    {
        const __m128 d = _mm_sub_ps (_mm_loadu_ps (older + i), _mm_loadu_ps (newer + i));
        const __m128 swap = _mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1));
        _mm_store_ps (out + i, _mm_add_ps (_mm_mul_ps (d, _mm_load_ps (c + i)), _mm_mul_ps (swap, _mm_load_ps (s + i))));
    }
#endif
    // i ^ 1 is the other part of the same point. With c = 0 and s = 1, a difference of 3 + 5i
    // becomes 5 - 3i.
    for (; i < floats; ++i)
        out[i] = (older[i] - newer[i]) * c[i] + (older[i ^ 1] - newer[i ^ 1]) * s[i];
}

void HalvedTransform::forwardHalf (const float* older, const float* newer, std::size_t half, float* spectrum) noexcept
{
    const auto points = static_cast<std::size_t> (hop);
    // An even bin meets both hops in the same phase, so they add. An odd bin meets the newer one
    // with its sign flipped, and the twiddle shifts it onto a whole bin of the shorter transform.
    if (half == 0)
    {
        float* __restrict sum = work.get();
        for (std::size_t i = 0; i < 2 * points; ++i)
            sum[i] = older[i] + newer[i];
    }
    else
        twiddle (older, newer);

    fft.forward (work.get(), transformed.get());
    const float* __restrict z = transformed.get();
    float* __restrict re = spectrum + halfOffset (half);
    float* __restrict im = re + points;
    for (std::size_t k = 0; k < points; ++k)
    {
        // Split layout, real parts first, whereas inverseHalf() takes its bins interleaved.
        re[k] = z[2 * k];
        im[k] = z[2 * k + 1];
    }
}

void HalvedTransform::inverseHalf (const float* bins, std::size_t half) noexcept
{
    fft.inverse (bins, half == 0 ? evenResult.get() : oddResult.get());
}

const float* HalvedTransform::secondHop() noexcept
{
    // y (n + N/2) = E (n) - conj (w) O (n), with conj (w) O = O c - swap (O) s.
    const auto floats = 2 * static_cast<std::size_t> (hop);
    const float* __restrict c = cosines.get();
    const float* __restrict s = sines.get();
    const float* __restrict even = evenResult.get();
    const float* __restrict odd = oddResult.get();
    float* __restrict out = work.get();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= floats; i += 4)
    {
        const __m128 o = _mm_load_ps (odd + i);
        const __m128 swap = _mm_shuffle_ps (o, o, _MM_SHUFFLE (2, 3, 0, 1));
        const __m128 rotated = _mm_sub_ps (_mm_mul_ps (o, _mm_load_ps (c + i)), _mm_mul_ps (swap, _mm_load_ps (s + i)));
        _mm_store_ps (out + i, _mm_sub_ps (_mm_load_ps (even + i), rotated));
    }
#endif
    for (; i < floats; ++i)
        out[i] = even[i] - (odd[i] * c[i] - odd[i ^ 1] * s[i]);
    return out;
}
