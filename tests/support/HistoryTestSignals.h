#pragma once

#include "Signals.h"
#include "dsp/StereoAnalysis.h"

#include <gtest/gtest.h>

// Stereo test material for the live history, and the check that two analyses agree exactly.
namespace HistoryTestSignals
{
    struct Stereo
    {
        Signals::Signal left, right;
        int size() const { return static_cast<int> (left.size()); }
    };

    // Partly correlated noise: a common part and a part of each channel's own.
    inline Stereo wideNoise (int length, int seed)
    {
        const auto common = Signals::noise (length, seed), own = Signals::noise (length, seed + 1000);
        Stereo s { common, common };
        for (size_t i = 0; i < common.size(); ++i)
        {
            s.left[i] = 0.7f * common[i] + 0.3f * own[i];
            s.right[i] = 0.7f * common[i] - 0.3f * own[i];
        }
        return s;
    }

    // The right channel turned over between two frames: out of phase there.
    inline Stereo invertedBetween (Stereo s, int from, int to)
    {
        for (int i = from; i < to; ++i)
            s.right[static_cast<size_t> (i)] = -s.left[static_cast<size_t> (i)];
        return s;
    }

    inline StereoAnalysis::Figures analysed (const Stereo& s, double rate, bool linearPhase = true)
    {
        StereoAnalysis analysis;
        auto settings = StereoAnalysis::Settings {};
        settings.linearPhase = linearPhase;
        analysis.prepare (rate, settings);
        analysis.add (s.left.data(), s.right.data(), s.size());
        return analysis.finish();
    }

    inline void expectSameBand (const StereoAnalysis::BandFigures& a, const StereoAnalysis::BandFigures& b)
    {
        EXPECT_EQ (a.silent, b.silent);
        EXPECT_EQ (a.correlation, b.correlation);
        EXPECT_EQ (a.correlationMin, b.correlationMin);
        EXPECT_EQ (a.correlationP5, b.correlationP5);
        EXPECT_EQ (a.sideShare, b.sideShare);
        EXPECT_EQ (a.monoFoldDb, b.monoFoldDb);
        EXPECT_EQ (a.shortTerm, b.shortTerm);
    }

    // Every figure the same, bit for bit.
    inline void expectSameFigures (const StereoAnalysis::Figures& a, const StereoAnalysis::Figures& b)
    {
        EXPECT_EQ (a.frames, b.frames);
        EXPECT_EQ (a.crossovers, b.crossovers);
        EXPECT_EQ (a.peak, b.peak);
        expectSameBand (a.whole, b.whole);
        for (size_t band = 0; band < a.bands.size(); ++band)
        {
            SCOPED_TRACE ("band " + std::to_string (band));
            expectSameBand (a.bands[band], b.bands[band]);
        }
        ASSERT_EQ (a.outOfPhase.size(), b.outOfPhase.size());
        for (size_t k = 0; k < a.outOfPhase.size(); ++k)
        {
            EXPECT_EQ (a.outOfPhase[k].band, b.outOfPhase[k].band);
            EXPECT_EQ (a.outOfPhase[k].start, b.outOfPhase[k].start);
            EXPECT_EQ (a.outOfPhase[k].end, b.outOfPhase[k].end);
            EXPECT_EQ (a.outOfPhase[k].lowest, b.outOfPhase[k].lowest);
        }
    }
}
