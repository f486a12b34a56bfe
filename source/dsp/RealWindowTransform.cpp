#include "RealWindowTransform.h"

#include "MathConstants.h"

#include <algorithm>
#include <cmath>

#if DAREDO_HAS_AVX_PATHS
#include <immintrin.h>
#endif

namespace
{
    // With Z the points' transform and k' = N / 2 - k, the even samples' spectrum is
    // (Z (k) + conj Z (k')) / 2, the odd samples' (Z (k) - conj Z (k')) / 2i, and the window's
    // bin X (k) = even + e^(-2 pi i k / N) odd. Packing goes the other way: the even samples'
    // spectrum X (k) + X (k + N / 2) plus i times the odd samples' (X (k) - X (k + N / 2))
    // e^(2 pi i k / N), where X (k + N / 2) = conj X (N / 2 - k).
    //
    // Both passes are written once per point here and once four points to a register below,
    // with the same operations in the same order (no fused multiply-add), so that both give the
    // same values: a part subtracted is the same as its negation added.
    DAREDO_ALWAYS_INLINE inline void unpackPoint (const float* z, const float* c, const float* s, float* re, float* im,
                                                  std::size_t k, std::size_t points) noexcept
    {
        const float ar = z[2 * k], ai = z[2 * k + 1];
        const float br = z[2 * (points - k)], bi = z[2 * (points - k) + 1];
        const float dr = ar - br, di = ai + bi;
        re[k] = 0.5f * ((ar + br) + (c[2 * k] * di - s[2 * k] * dr));
        im[k] = 0.5f * ((ai - bi) - (c[2 * k] * dr + s[2 * k] * di));
    }

    DAREDO_ALWAYS_INLINE inline void packPoint (const float* x, const float* c, const float* s, float* z, std::size_t k,
                                                std::size_t points) noexcept
    {
        const float ar = x[2 * k], ai = x[2 * k + 1];
        const float br = x[2 * (points - k)], bi = x[2 * (points - k) + 1];
        const float dr = ar - br, di = ai + bi;
        z[2 * k] = (ar + br) - (c[2 * k] * di + s[2 * k] * dr);
        z[2 * k + 1] = (ai - bi) + (c[2 * k] * dr - s[2 * k] * di);
    }

    // Bins 0 to points from the transform's points 0 to points (point `points` a copy of 0).
    void unpackBaseline (const float* z, const float* c, const float* s, float* re, float* im, std::size_t points) noexcept
    {
        for (std::size_t k = 0; k <= points; ++k)
            unpackPoint (z, c, s, re, im, k, points);
    }

    void packBaseline (const float* x, const float* c, const float* s, float* z, std::size_t points) noexcept
    {
        for (std::size_t k = 0; k < points; ++k)
            packPoint (x, c, s, z, k, points);
    }

#if DAREDO_HAS_AVX_PATHS
    // Points `at` to at + 3 as they are, and their mirror images points - at - 3 to points - at
    // turned round and conjugated, so that lane by lane they pair up.
    struct PointPairs
    {
        __m256 a, conjugateMirror;
    };

    DAREDO_AVX2_FUNCTION inline PointPairs pairsAt (const float* points4, std::size_t at, std::size_t points) noexcept
    {
        const __m256 imaginarySign = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
        const __m256 a = _mm256_loadu_ps (points4 + 2 * at);
        const __m256 b = _mm256_loadu_ps (points4 + 2 * (points - at - 3));
        const __m256 turned = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (b), _MM_SHUFFLE (0, 1, 2, 3)));
        return { a, _mm256_xor_ps (turned, imaginarySign) };
    }

    // Four bins, interleaved: 0.5 ((ar + br) + (c di - s dr)), 0.5 ((ai - bi) + (-(c dr) - s di)).
    DAREDO_AVX2_FUNCTION inline __m256 fourBins (const float* z, const float* c, const float* s, std::size_t at,
                                                 std::size_t points) noexcept
    {
        const __m256 imaginarySign = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
        const auto [a, b] = pairsAt (z, at, points);
        const __m256 sum = _mm256_add_ps (a, b), difference = _mm256_sub_ps (a, b);
        const __m256 swapped = _mm256_permute_ps (difference, _MM_SHUFFLE (2, 3, 0, 1));
        const __m256 cosine = _mm256_loadu_ps (c + 2 * at), sine = _mm256_loadu_ps (s + 2 * at);
        const __m256 turn = _mm256_sub_ps (_mm256_xor_ps (_mm256_mul_ps (cosine, swapped), imaginarySign),
                                           _mm256_mul_ps (sine, difference));
        return _mm256_mul_ps (_mm256_set1_ps (0.5f), _mm256_add_ps (sum, turn));
    }

    // Pairs of floats from two registers' 128-bit halves, put back in order.
    DAREDO_AVX2_FUNCTION inline __m256 pairsInOrder (__m256 parts) noexcept
    {
        return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (parts), _MM_SHUFFLE (3, 1, 2, 0)));
    }

    DAREDO_AVX2_FUNCTION void unpackAvx2 (const float* z, const float* c, const float* s, float* re, float* im,
                                          std::size_t points) noexcept
    {
        std::size_t k = 0;
        for (; k + 8 <= points; k += 8)
        {
            const __m256 low = fourBins (z, c, s, k, points), high = fourBins (z, c, s, k + 4, points);
            _mm256_storeu_ps (re + k, pairsInOrder (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0))));
            _mm256_storeu_ps (im + k, pairsInOrder (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1))));
        }
        for (; k <= points; ++k)
            unpackPoint (z, c, s, re, im, k, points);
    }

    DAREDO_AVX2_FUNCTION void packAvx2 (const float* x, const float* c, const float* s, float* z, std::size_t points) noexcept
    {
        const __m256 imaginarySign = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
        const __m256 realSign = _mm256_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
        std::size_t k = 0;
        for (; k + 4 <= points; k += 4)
        {
            // (ar + br) + -(c di + s dr), (ai - bi) + (c dr + -(s di)).
            const auto [a, b] = pairsAt (x, k, points);
            const __m256 sum = _mm256_add_ps (a, b), difference = _mm256_sub_ps (a, b);
            const __m256 swapped = _mm256_permute_ps (difference, _MM_SHUFFLE (2, 3, 0, 1));
            const __m256 cosine = _mm256_loadu_ps (c + 2 * k), sine = _mm256_loadu_ps (s + 2 * k);
            const __m256 turn = _mm256_add_ps (_mm256_mul_ps (cosine, swapped),
                                               _mm256_xor_ps (_mm256_mul_ps (sine, difference), imaginarySign));
            _mm256_storeu_ps (z + 2 * k, _mm256_add_ps (sum, _mm256_xor_ps (turn, realSign)));
        }
        for (; k < points; ++k)
            packPoint (x, c, s, z, k, points);
    }
#endif
}

RealWindowTransform::RealWindowTransform (int windowPoints, InstructionSet set)
    : hop (windowPoints / 2), unpack (unpackBaseline), pack (packBaseline), fft (windowPoints / 2)
{
#if DAREDO_HAS_AVX_PATHS
    if (set >= InstructionSet::avx2)
    {
        unpack = unpackAvx2;
        pack = packAvx2;
    }
#else
    (void) set;
#endif
    const auto bins = static_cast<std::size_t> (binCount());
    cosines = ComplexFft::makeBuffer (2 * bins);
    sines = ComplexFft::makeBuffer (2 * bins);
    work = ComplexFft::makeBuffer (2 * bins);
    transformed = ComplexFft::makeBuffer (2 * bins);
    for (std::size_t k = 0; k < bins; ++k)
    {
        const double angle = MathConstants<double>::twoPi * static_cast<double> (k) / static_cast<double> (2 * hop);
        cosines[2 * k] = cosines[2 * k + 1] = static_cast<float> (std::cos (angle));
        sines[2 * k] = sines[2 * k + 1] = static_cast<float> (std::sin (angle));
    }
}

void RealWindowTransform::forward (const float* older, const float* newer, float* spectrum) noexcept
{
    transformWindow (older, newer);
    partBins (spectrum);
}

void RealWindowTransform::transformWindow (const float* older, const float* newer) noexcept
{
    // The window's samples in order are already the hop of complex points (even, odd sample).
    const auto points = static_cast<std::size_t> (hop);
    std::copy (older, older + points, work.get());
    std::copy (newer, newer + points, work.get() + points);
    float* z = transformed.get();
    fft.forward (work.get(), z);
    z[2 * points] = z[0];
    z[2 * points + 1] = z[1];
}

void RealWindowTransform::partBins (float* spectrum) noexcept
{
    const auto points = static_cast<std::size_t> (hop);
    unpack (transformed.get(), cosines.get(), sines.get(), spectrum, spectrum + points + 1, points);
}

void RealWindowTransform::prepareInverse (const float* bins) noexcept
{
    pack (bins, cosines.get(), sines.get(), work.get(), static_cast<std::size_t> (hop));
}

void RealWindowTransform::inverseSecondHop (float* secondHop) noexcept
{
    const auto points = static_cast<std::size_t> (hop);
    fft.inverse (work.get(), transformed.get());
    // The points are the window's samples in order; the second hop is their second half.
    std::copy (transformed.get() + points, transformed.get() + 2 * points, secondHop);
}
