/*
 * Turns measured figures into a verdict by collecting reasons for failure, then deciding the
 * outcome from whether there are any.
 */
#include "MonoVerdict.h"

#include "AnalysisText.h"

MonoVerdict MonoVerdict::of (const StereoAnalysis::Figures& figures, double correlationLimit)
{
    MonoVerdict verdict;
    // A fresh verdict's outcome is silent and it has no reasons, so it is returned as it stands.
    if (figures.silent())
        return verdict;

    auto checkCorrelation = [&] (const StereoAnalysis::BandFigures& band, int index) {
        // A figure equal to the limit passes: with the default of -0.2, -0.2 gives no reason and
        // -0.21 does. An undefined correlation gives none either.
        if (band.silent || ! band.correlation || *band.correlation >= correlationLimit)
            return;
        verdict.reasons.push_back (AnalysisText::bandName (index) + ": correlation " + AnalysisText::signedFigure (*band.correlation, 2)
                                   + ", below " + AnalysisText::signedFigure (correlationLimit, 2));
    };
    // The order counts, because the plot's header spells out the first reason alone: the whole
    // signal's correlation, then the bands', then the stretches.
    checkCorrelation (figures.whole, StereoAnalysis::broadband);
    for (size_t b = 0; b < figures.bands.size(); ++b)
        checkCorrelation (figures.bands[b], static_cast<int> (b));

    for (const auto& stretch : figures.outOfPhase)
        verdict.reasons.push_back (AnalysisText::bandName (stretch.band) + ": out of phase " + AnalysisText::minutesSeconds (stretch.start)
                                   + "\u2013" + AnalysisText::minutesSeconds (stretch.end) + ", lowest "
                                   + AnalysisText::signedFigure (stretch.lowest, 2));

    verdict.outcome = verdict.reasons.empty() ? Outcome::pass : Outcome::fail;
    return verdict;
}

const char* MonoVerdict::name (Outcome outcome) noexcept
{
    switch (outcome)
    {
        case Outcome::pass:
            return "pass";
        case Outcome::fail:
            return "fail";
        case Outcome::silent:
            break;
    }
    return "silent";
}
