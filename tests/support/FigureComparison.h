/*
 * Compares two analyses field by field with gtest expectations, without tolerance. Most mismatches
 * are reported and the comparison goes on, so one run can show several differing figures.
 */
#pragma once

#include "dsp/StereoAnalysis.h"

#include <gtest/gtest.h>

#include <string>

// The check that two analyses agree, every figure bit for bit.
namespace FigureComparison
{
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
        // Runs over the bands of a and uses the same index in b; the trace adds the band number to
        // a failure inside expectSameBand.
        for (size_t band = 0; band < a.bands.size(); ++band)
        {
            SCOPED_TRACE ("band " + std::to_string (band));
            expectSameBand (a.bands[band], b.bands[band]);
        }
        // A differing count returns here, before the loop could index past the end of b. It leaves
        // only this helper, so the calling test carries on.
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
