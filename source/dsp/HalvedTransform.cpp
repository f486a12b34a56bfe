#include "HalvedTransform.h"

#include "MathConstants.h"

#include <cmath>
#include <initializer_list>

namespace
{
    // The twiddle passes, compiled once for the baseline and once inside the AVX or AVX2
    // functions: the same operations in the same order (no fused multiply-add), so both give
    // the same values. With w = c - i s and the sine table holding s and -s in turn, w z is
    // (re c + im s, im c + re (-s)) and conj (w) z is (re c - im s, im c - re (-s)).

    // (older - newer) w, point by point.
    DAREDO_ALWAYS_INLINE inline void twiddledDifference (const float* __restrict older, const float* __restrict newer,
                                                         const float* __restrict c, const float* __restrict s,
                                                         float* __restrict out, std::size_t points) noexcept
    {
        for (std::size_t n = 0; n < points; ++n)
        {
            const float re = older[2 * n] - newer[2 * n], im = older[2 * n + 1] - newer[2 * n + 1];
            out[2 * n] = re * c[2 * n] + im * s[2 * n];
            out[2 * n + 1] = im * c[2 * n + 1] + re * s[2 * n + 1];
        }
    }

    // even - conj (w) odd, point by point, its real and imaginary parts apart; here the
    // twiddle tables hold one cosine and one sine per point.
    DAREDO_ALWAYS_INLINE inline void secondHalfOfInverse (const float* __restrict even, const float* __restrict odd,
                                                          const float* __restrict c, const float* __restrict s,
                                                          float* __restrict re, float* __restrict im,
                                                          std::size_t points) noexcept
    {
        for (std::size_t n = 0; n < points; ++n)
        {
            const float oddRe = odd[2 * n], oddIm = odd[2 * n + 1];
            re[n] = even[2 * n] - (oddRe * c[n] - oddIm * s[n]);
            im[n] = even[2 * n + 1] - (oddIm * c[n] + oddRe * s[n]);
        }
    }

    void twiddledDifferenceBaseline (const float* older, const float* newer, const float* c, const float* s, float* out,
                                     std::size_t points) noexcept
    {
        twiddledDifference (older, newer, c, s, out, points);
    }

    void secondHalfOfInverseBaseline (const float* even, const float* odd, const float* c, const float* s, float* re, float* im,
                                      std::size_t points) noexcept
    {
        secondHalfOfInverse (even, odd, c, s, re, im, points);
    }

#if DAREDO_HAS_AVX_PATHS
    DAREDO_AVX_FUNCTION void twiddledDifferenceAvx (const float* older, const float* newer, const float* c, const float* s,
                                                    float* out, std::size_t points) noexcept
    {
        twiddledDifference (older, newer, c, s, out, points);
    }

    DAREDO_AVX2_FUNCTION void secondHalfOfInverseAvx2 (const float* even, const float* odd, const float* c, const float* s,
                                                       float* re, float* im, std::size_t points) noexcept
    {
        secondHalfOfInverse (even, odd, c, s, re, im, points);
    }
#endif
}

HalvedTransform::HalvedTransform (int windowPoints, InstructionSet set)
    : hop (windowPoints / 2), instructions (set), difference (twiddledDifferenceBaseline),
      inverseHalfCombined (secondHalfOfInverseBaseline), fft (windowPoints / 2)
{
#if DAREDO_HAS_AVX_PATHS
    if (set >= InstructionSet::avx)
        difference = twiddledDifferenceAvx;
    if (set >= InstructionSet::avx2)
        inverseHalfCombined = secondHalfOfInverseAvx2;
#endif
    const auto floats = 2 * static_cast<std::size_t> (hop);
    cosines = ComplexFft::makeBuffer (floats);
    sines = ComplexFft::makeBuffer (floats);
    pointCosines = ComplexFft::makeBuffer (static_cast<std::size_t> (hop));
    pointSines = ComplexFft::makeBuffer (static_cast<std::size_t> (hop));
    for (auto* buffer : { &work, &transformed, &evenResult, &oddResult })
        *buffer = ComplexFft::makeBuffer (floats);

    // Twiddle e^(-i t) = cos t - i sin t for t = 2 pi n / N, in double so that the step adds
    // no more error than the transforms' own.
    for (std::size_t n = 0; n < static_cast<std::size_t> (hop); ++n)
    {
        const double angle = MathConstants<double>::twoPi * static_cast<double> (n) / static_cast<double> (2 * hop);
        const auto c = static_cast<float> (std::cos (angle)), s = static_cast<float> (std::sin (angle));
        cosines[2 * n] = cosines[2 * n + 1] = c;
        sines[2 * n] = s;
        sines[2 * n + 1] = -s;
        pointCosines[n] = c;
        pointSines[n] = s;
    }
}

void HalvedTransform::forwardHalf (const float* older, const float* newer, std::size_t half, float* spectrum) noexcept
{
    const auto points = static_cast<std::size_t> (hop);
    if (half == 0)
    {
        InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
            float* __restrict sum = work.get();
            for (std::size_t i = 0; i < 2 * points; ++i)
                sum[i] = older[i] + newer[i];
        });
    }
    else
        difference (older, newer, cosines.get(), sines.get(), work.get(), points);

    fft.forward (work.get(), transformed.get());
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        const float* __restrict z = transformed.get();
        float* __restrict re = spectrum + halfOffset (half);
        float* __restrict im = re + points;
        for (std::size_t k = 0; k < points; ++k)
        {
            re[k] = z[2 * k];
            im[k] = z[2 * k + 1];
        }
    });
}

void HalvedTransform::inverseHalf (const float* bins, std::size_t half) noexcept
{
    fft.inverse (bins, half == 0 ? evenResult.get() : oddResult.get());
}

void HalvedTransform::secondHop (float* re, float* im) noexcept
{
    // y (n + N/2) = E (n) - conj (w) O (n).
    inverseHalfCombined (evenResult.get(), oddResult.get(), pointCosines.get(), pointSines.get(), re, im, static_cast<std::size_t> (hop));
}
