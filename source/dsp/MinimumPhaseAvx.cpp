/*
 * Takes a run of three signals through two filter stages to four bands, carrying two four-lane
 * filters in one eight-lane register wherever a stage has a pair. The first stage splits the input
 * into two branches and turns each with its all-pass; the second splits both branches again and
 * writes the bands out. The branch arrays link the stages, so the first must fill them over the
 * same length before the second reads them. Paired filter state is joined before a loop and
 * written back after it, so the next run carries on from there.
 */
#include "MinimumPhaseAvx.h"

#if DAREDO_HAS_AVX_PATHS

#include <immintrin.h>

namespace MinimumPhaseAvx
{
    namespace
    {
        using Wide = __m256;
        // One AVX register holds two of the baseline's filters.
        static_assert (InstructionSets::floatLanes (InstructionSet::avx) == 2 * InstructionSets::floatLanes (InstructionSet::baseline));
        // A Lanes value has to fill exactly one half of the wide register, or join and unpair
        // would mix the two filters.
        static_assert (InstructionSets::floatLanes (InstructionSet::baseline) == static_cast<int> (FloatLanes::size));

        // Two four-lane filters side by side: the lower half of every register is one filter,
        // the upper half the other.
        struct FilterPair
        {
            // The coefficients stay fixed for a whole run; only the states below change, so only
            // they are written back.
            Wide g, r2, r2PlusG, h;
            Wide s1, s2, s3, s4;
        };

        DAREDO_AVX_FUNCTION Wide join (Lanes lower, Lanes upper) noexcept
        {
            // The cast leaves the upper half undefined until the insert fills it.
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (lower.value), upper.value, 1);
        }

        DAREDO_AVX_FUNCTION FilterPair pair (LinkwitzRileyLanes& lower, LinkwitzRileyLanes& upper) noexcept
        {
            const auto& a = lower.coefficients();
            const auto& b = upper.coefficients();
            const auto& x = lower.state();
            const auto& y = upper.state();
            // The values follow the declaration order of FilterPair, so the two must change
            // together.
            return { join (a.g, b.g), join (a.r2, b.r2), join (a.r2PlusG, b.r2PlusG), join (a.h, b.h),
                     join (x.s1, y.s1), join (x.s2, y.s2), join (x.s3, y.s3), join (x.s4, y.s4) };
        }

        DAREDO_AVX_FUNCTION void unpair (const FilterPair& filters, LinkwitzRileyLanes& lower, LinkwitzRileyLanes& upper) noexcept
        {
            auto& x = lower.state();
            auto& y = upper.state();
            const Wide* wide[] = { &filters.s1, &filters.s2, &filters.s3, &filters.s4 };
            Lanes* lowerLanes[] = { &x.s1, &x.s2, &x.s3, &x.s4 };
            Lanes* upperLanes[] = { &y.s1, &y.s2, &y.s3, &y.s4 };
            for (size_t k = 0; k < 4; ++k)
            {
                lowerLanes[k]->value = _mm256_castps256_ps128 (*wide[k]);
                upperLanes[k]->value = _mm256_extractf128_ps (*wide[k], 1);
            }
        }

        // One state-variable section, in the order of LinkwitzRileyLanes::processSample.
        struct SectionOutputs
        {
            Wide high, band, low;
        };

        // Updates sA and sB in place, so call it once per sample and section. The old sA goes into
        // yB and the old sB into yL before each is overwritten. From zero states with g = 0.5 and
        // h = 0.5, an input of 1 gives yH = 0.5, yB = 0.25 and yL = 0.125, and leaves sA = 0.5 and
        // sB = 0.25.
        DAREDO_AVX_FUNCTION SectionOutputs runSection (const FilterPair& f, Wide input, Wide& sA, Wide& sB) noexcept
        {
            const Wide yH = (input - f.r2PlusG * sA - sB) * f.h;
            const Wide yB = f.g * yH + sA;
            sA = f.g * yH + yB;
            const Wide yL = f.g * yB + sB;
            sB = f.g * yB + yL;
            return { yH, yB, yL };
        }
    }

    DAREDO_AVX_FUNCTION void splitFirstStage (LinkwitzRileyLanes& mid, LinkwitzRileyLanes& lowBranchAllpass,
                                              LinkwitzRileyLanes& highBranchAllpass, const Inputs& in, int length, Lanes* lowBranch,
                                              Lanes* highBranch) noexcept
    {
        auto split = mid;
        auto allpasses = pair (lowBranchAllpass, highBranchAllpass);
        for (size_t i = 0; i < static_cast<size_t> (length); ++i)
        {
            Lanes low, high;
            split.processSample (LinkwitzRileyLanes::fromChannels (in[0][i], in[1][i], in[2][i]), low, high);

            // The all-pass needs one section, so s3 and s4 pass through this stage unchanged.
            const auto [yH, yB, yL] = runSection (allpasses, join (low, high), allpasses.s1, allpasses.s2);
            const Wide turned = yL - allpasses.r2 * yB + yH;
            lowBranch[i] = Lanes::fromNative (_mm256_castps256_ps128 (turned));
            highBranch[i] = Lanes::fromNative (_mm256_extractf128_ps (turned, 1));
        }
        mid = split;
        unpair (allpasses, lowBranchAllpass, highBranchAllpass);
    }

    DAREDO_AVX_FUNCTION void splitSecondStage (LinkwitzRileyLanes& low, LinkwitzRileyLanes& high, const Lanes* lowBranch,
                                               const Lanes* highBranch, int length, const Frames& frames) noexcept
    {
        auto crossovers = pair (low, high);
        auto& f = crossovers;
        for (size_t i = 0; i < static_cast<size_t> (length); ++i)
        {
            const auto first = runSection (f, join (lowBranch[i], highBranch[i]), f.s1, f.s2);
            const auto second = runSection (f, first.low, f.s3, f.s4);
            // Lanes 0 to 3: bands 0 and 1 of the mid, side and synthetic side; lanes 4 to 7: bands 2 and 3.
            const Wide lows = second.low;
            // The first section's all-pass output less the twice-filtered low, so low and high add
            // up to that all-pass: 0.8 with a low of 0.3 leaves 0.5. Regrouping the terms could
            // change the rounding.
            const Wide highs = first.low - f.r2 * first.band + first.high - second.low;

            // From one register per band to one frame per signal: pairs of neighbouring bands,
            // then the two pairs of each signal side by side.
            const Wide firstSignals = _mm256_unpacklo_ps (lows, highs);
            // The upper unpack takes lanes 2 and 3 of each half; lane 3 carries no signal and is
            // dropped at the store.
            const Wide thirdSignal = _mm256_unpackhi_ps (lows, highs);
            const __m128 firstLower = _mm256_castps256_ps128 (firstSignals), firstUpper = _mm256_extractf128_ps (firstSignals, 1);
            const __m128 thirdLower = _mm256_castps256_ps128 (thirdSignal), thirdUpper = _mm256_extractf128_ps (thirdSignal, 1);
            const size_t at = BandSplit::numBands * i;
            // These stores need 16-byte alignment, which holds for each sample because a frame is
            // four floats.
            _mm_store_ps (frames[0] + at, _mm_movelh_ps (firstLower, firstUpper));
            _mm_store_ps (frames[1] + at, _mm_movehl_ps (firstUpper, firstLower));
            _mm_store_ps (frames[2] + at, _mm_movelh_ps (thirdLower, thirdUpper));
        }
        unpair (crossovers, low, high);
    }
}

#endif
