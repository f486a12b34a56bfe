/*
 * Forms three weighted sums of products over a stereo run, with the instruction set choosing the
 * path. Each vector path takes samples in groups of four, folds its lanes into one total per
 * product, then hands the last zero to three samples to a scalar loop that adds to the same
 * totals. A length of zero gives three zeros.
 */
#include "OutputEnergy.h"

#if defined(__SSE2__) || DAREDO_HAS_AVX_PATHS
#include <immintrin.h>
#endif

namespace
{
    // The samples the lanes leave, in order.
    void addInOrder (OutputEnergy::Sums& sums, const float* left, const float* right, const double* weights, std::size_t from,
                     std::size_t length) noexcept
    {
        for (std::size_t i = from; i < length; ++i)
        {
            // Widening first makes the product of two floats exact in double, so rounding begins
            // only with the weight and the addition.
            const auto l = static_cast<double> (left[i]), r = static_cast<double> (right[i]);
            sums.leftRight += weights[i] * (l * r);
            sums.leftLeft += weights[i] * (l * l);
            sums.rightRight += weights[i] * (r * r);
        }
    }

#if DAREDO_HAS_AVX_PATHS
    // Folds the upper half onto the lower, then adds the two remaining lanes: 1, 2, 3, 4 becomes
    // 4, 6 and then 10.
    DAREDO_AVX_FUNCTION double laneSum (__m256d four) noexcept
    {
        const __m128d pairs = _mm_add_pd (_mm256_castpd256_pd128 (four), _mm256_extractf128_pd (four, 1));
        return _mm_cvtsd_f64 (_mm_add_sd (pairs, _mm_unpackhi_pd (pairs, pairs)));
    }
#endif

    using OutputEnergy::Sums;

    Sums weightedBaseline (const float* left, const float* right, const double* weights, std::size_t length) noexcept
    {
        Sums sums;
        std::size_t i = 0;
#if defined(__SSE2__)
        // Two samples to a register, even and odd ones summed apart: a chain of additions in
        // order could not use the vector lanes.
        __m128d lr = _mm_setzero_pd(), ll = _mm_setzero_pd(), rr = _mm_setzero_pd();
        const auto addPair = [&] (__m128d l, __m128d r, __m128d w) {
            lr = _mm_add_pd (lr, _mm_mul_pd (w, _mm_mul_pd (l, r)));
            ll = _mm_add_pd (ll, _mm_mul_pd (w, _mm_mul_pd (l, l)));
            rr = _mm_add_pd (rr, _mm_mul_pd (w, _mm_mul_pd (r, r)));
        };
        // Written as i + 4 <= length because length - 4 would wrap round for runs shorter than
        // four. With a length of 10 the loop covers samples 0 to 7 and leaves 8 and 9.
        for (; i + 4 <= length; i += 4)
        {
            const __m128 l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
            addPair (_mm_cvtps_pd (l), _mm_cvtps_pd (r), _mm_loadu_pd (weights + i));
            // The conversion reads only the two lower floats, so the upper two are moved down
            // first, and their weights start at i + 2.
            addPair (_mm_cvtps_pd (_mm_movehl_ps (l, l)), _mm_cvtps_pd (_mm_movehl_ps (r, r)), _mm_loadu_pd (weights + i + 2));
        }
        const auto laneSum = [] (__m128d pair) { return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair))); };
        sums = { laneSum (lr), laneSum (ll), laneSum (rr) };
#endif
        // Without SSE2, i is still 0 here and this call sums the whole run.
        addInOrder (sums, left, right, weights, i, length);
        return sums;
    }

#if DAREDO_HAS_AVX_PATHS
    DAREDO_AVX_FUNCTION Sums weightedAvx (const float* left, const float* right, const double* weights, std::size_t length) noexcept
    {
        __m256d lr = _mm256_setzero_pd(), ll = _mm256_setzero_pd(), rr = _mm256_setzero_pd();
        std::size_t i = 0;
        for (; i + 4 <= length; i += 4)
        {
            // Unaligned loads let the run start at any sample.
            const __m256d l = _mm256_cvtps_pd (_mm_loadu_ps (left + i)), r = _mm256_cvtps_pd (_mm_loadu_ps (right + i));
            const __m256d w = _mm256_loadu_pd (weights + i);
            lr = _mm256_add_pd (lr, _mm256_mul_pd (w, _mm256_mul_pd (l, r)));
            ll = _mm256_add_pd (ll, _mm256_mul_pd (w, _mm256_mul_pd (l, l)));
            rr = _mm256_add_pd (rr, _mm256_mul_pd (w, _mm256_mul_pd (r, r)));
        }
        Sums sums { laneSum (lr), laneSum (ll), laneSum (rr) };
        addInOrder (sums, left, right, weights, i, length);
        return sums;
    }
#endif
}

namespace OutputEnergy
{
    Sums weighted (const float* left, const float* right, const double* weights, std::size_t length, InstructionSet set) noexcept
    {
#if DAREDO_HAS_AVX_PATHS
        // The comparison also sends sets above AVX down this path; the caller must pass a set that
        // the CPU can run.
        if (set >= InstructionSet::avx)
            return weightedAvx (left, right, weights, length);
#else
        (void) set;
#endif
        return weightedBaseline (left, right, weights, length);
    }
}
