/*
 * Sums weighted squares per signal and band over a run, through one of several paths that have to
 * agree. The entry point at the end picks the path; each one reads interleaved frames of four
 * floats, widens them to double and adds them up in sample order. Weights of 0.5 and 0.25 with
 * samples 2 and 4 in one band give 0.5 * 4 + 0.25 * 16 = 6, and an empty run gives zeros.
 */
#include "BandEnergy.h"

#if defined(__SSE2__) || DAREDO_HAS_AVX_PATHS
#include <immintrin.h>
#endif

namespace
{
    using BandEnergy::Frames, BandEnergy::Sums, BandEnergy::numMeasured;

    Sums weightedBaseline (const Frames& frames, const double* weights, std::size_t length) noexcept
    {
        constexpr std::size_t numBands = BandSplit::numBands;
        Sums added {};
#if defined(__SSE2__)
        // Two bands to a register and the three signals in one pass, so that the sums stay in
        // registers and each weight is loaded once: left to itself the compiler converts and
        // squares one band at a time and keeps the sums in memory.
        __m128d lowBands[numMeasured], highBands[numMeasured];
        for (std::size_t signal = 0; signal < numMeasured; ++signal)
            lowBands[signal] = highBands[signal] = _mm_setzero_pd();
        for (std::size_t i = 0; i < length; ++i)
        {
            const __m128d weight = _mm_set1_pd (weights[i]);
            for (std::size_t signal = 0; signal < numMeasured; ++signal)
            {
                // An unaligned load, so the frames may start at any float.
                const __m128 frame = _mm_loadu_ps (frames[signal] + numBands * i);
                // The conversion takes only the lower two floats, so bands 2 and 3 are first moved
                // down into their place.
                const __m128d low = _mm_cvtps_pd (frame), high = _mm_cvtps_pd (_mm_movehl_ps (frame, frame));
                lowBands[signal] = _mm_add_pd (lowBands[signal], _mm_mul_pd (weight, _mm_mul_pd (low, low)));
                highBands[signal] = _mm_add_pd (highBands[signal], _mm_mul_pd (weight, _mm_mul_pd (high, high)));
            }
        }
        for (std::size_t signal = 0; signal < numMeasured; ++signal)
        {
            _mm_storeu_pd (added[signal].data(), lowBands[signal]);
            _mm_storeu_pd (added[signal].data() + 2, highBands[signal]);
        }
#else
        for (std::size_t i = 0; i < length; ++i)
            for (std::size_t signal = 0; signal < numMeasured; ++signal)
                for (std::size_t b = 0; b < numBands; ++b)
                {
                    // Widened before squaring: the square of a float fits a double exactly, so
                    // only the weighting and the adding can round.
                    const auto x = static_cast<double> (frames[signal][numBands * i + b]);
                    added[signal][b] += weights[i] * (x * x);
                }
#endif
        return added;
    }

#if DAREDO_HAS_AVX_PATHS
    DAREDO_AVX_FUNCTION Sums weightedAvx (const Frames& frames, const double* weights, std::size_t length) noexcept
    {
        // A frame's four bands convert to one register of doubles.
        __m256d bands[numMeasured];
        for (std::size_t signal = 0; signal < numMeasured; ++signal)
            bands[signal] = _mm256_setzero_pd();
        for (std::size_t i = 0; i < length; ++i)
        {
            const __m256d weight = _mm256_broadcast_sd (weights + i);
            for (std::size_t signal = 0; signal < numMeasured; ++signal)
            {
                const __m256d frame = _mm256_cvtps_pd (_mm_loadu_ps (frames[signal] + BandSplit::numBands * i));
                // Multiply and add stay separate steps, as in the baseline: a fused one rounds
                // once instead of twice and could change the last bits of a sum.
                bands[signal] = _mm256_add_pd (bands[signal], _mm256_mul_pd (weight, _mm256_mul_pd (frame, frame)));
            }
        }
        // Needs no zeroing, because the stores below fill all four bands of every signal.
        Sums added;
        for (std::size_t signal = 0; signal < numMeasured; ++signal)
            _mm256_storeu_pd (added[signal].data(), bands[signal]);
        return added;
    }
#endif
}

namespace BandEnergy
{
    Sums weighted (const Frames& frames, const double* weights, std::size_t length, InstructionSet set) noexcept
    {
#if DAREDO_HAS_AVX_PATHS
        // An ordered comparison, so a set ranked above avx takes this path too.
        if (set >= InstructionSet::avx)
            return weightedAvx (frames, weights, length);
#else
        (void) set;
#endif
        return weightedBaseline (frames, weights, length);
    }
}
