/*
 * Gathers left and right samples into mid and side runs, sums them whole and per band, and derives
 * all figures at the end. add fills the buffer up to the limit the split sets, and each full run
 * goes both to the whole-signal sums and through the split to the band sums. finish pushes the
 * remainder through, empties the split and only then reads the sums. prepare must come first,
 * since it sets up the split and every set of sums.
 */
#include "StereoAnalysis.h"

#include "FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <tuple>

void StereoAnalysis::prepare (double sampleRate, const Settings& newSettings, std::int64_t expectedFrames)
{
    settings = newSettings;
    rate = sampleRate;
    frames = 0;
    peak = {};
    buffered = 0;
    split.prepare (sampleRate, settings.crossovers, settings.linearPhase);
    wholeSums.start (sampleRate, expectedFrames);
    for (auto& sums : bandSums)
        sums.start (sampleRate, expectedFrames);
}

void StereoAnalysis::add (const float* left, const float* right, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        // Never fills past the split's limit, so a large block is cut into several runs and a
        // small one waits in the buffer for the next call.
        const int take = std::min (numFrames - done, split.nextRunLimit() - buffered);
        for (int i = 0; i < take; ++i)
        {
            // A single NaN added to a step's sums would make that step, and the total over all
            // steps, NaN as well.
            const float l = FiniteSamples::finiteOrSilent (left[done + i]);
            const float r = FiniteSamples::finiteOrSilent (right[done + i]);
            peak[0] = std::max (peak[0], std::abs (l));
            peak[1] = std::max (peak[1], std::abs (r));
            // As the chain makes them: halved before the sum, so that nothing overflows.
            const auto at = static_cast<size_t> (buffered + i);
            mid[at] = 0.5f * l + 0.5f * r;
            side[at] = 0.5f * l - 0.5f * r;
        }
        buffered += take;
        done += take;
        if (buffered == split.nextRunLimit())
            runBuffered();
    }
    frames += numFrames;
}

void StereoAnalysis::runBuffered()
{
    const auto n = static_cast<size_t> (buffered);
    wholeSums.add (mid.data(), side.data(), 1, n);
    addBands (split.process (mid.data(), side.data(), buffered));
    buffered = 0;
}

void StereoAnalysis::addBands (const AlignedBandSplit::Frames& bandFrames)
{
    const auto n = static_cast<size_t> (bandFrames.count);
    // Frames are interleaved by band, so band b starts at offset b and its next sample lies
    // numBands floats further on.
    for (size_t b = 0; b < numBands; ++b)
        bandSums[b].add (bandFrames.mid + b, bandFrames.side + b, numBands, n);
}

StereoAnalysis::Figures StereoAnalysis::finish()
{
    // The last run may be shorter than the limit; it must enter the split before the split is
    // drained.
    if (buffered > 0)
        runBuffered();
    // The split may still hold the end of the signal; without this the band sums would miss it
    // while the whole-signal sums have it.
    for (auto bandFrames = split.drain(); bandFrames.count > 0; bandFrames = split.drain())
        addBands (bandFrames);

    Figures figures;
    figures.sampleRate = rate;
    figures.frames = frames;
    figures.crossovers = split.effectiveCrossovers();
    figures.peak = peak;

    // The whole signal's energy is the reference for every band's silence test, so it is taken
    // before any figures are made.
    const double wholeEnergy = wholeSums.total().energy();
    const ShortTermCorrelation::Settings windows { settings.outOfPhaseBelow, stretchSteps (settings.outOfPhaseSeconds) };
    figures.whole = figuresOf (wholeSums, wholeEnergy, windows, broadband, figures.outOfPhase);
    for (size_t b = 0; b < numBands; ++b)
        figures.bands[b] = figuresOf (bandSums[b], wholeEnergy, windows, static_cast<int> (b), figures.outOfPhase);
    // Broadband is -1 and so sorts ahead of bands 0 to 3 when the starts are equal.
    std::stable_sort (figures.outOfPhase.begin(), figures.outOfPhase.end(),
                      [] (const Stretch& a, const Stretch& b) { return std::tie (a.start, a.band) < std::tie (b.start, b.band); });
    return figures;
}

// Rounds up to whole steps: 0.25 s becomes 3, and a negative length counts as 0.
int StereoAnalysis::stretchSteps (double seconds) noexcept
{
    // A hair under a whole step counts as it: 1.0 s is ten steps, not eleven by rounding.
    return static_cast<int> (std::ceil (std::max (seconds, 0.0) * StepSums::stepsPerSecond - 1e-9));
}

StereoAnalysis::BandFigures StereoAnalysis::figuresOf (const StepSums& sums, double wholeEnergy,
                                                       const ShortTermCorrelation::Settings& windows, int index,
                                                       std::vector<Stretch>& stretches)
{
    const auto total = sums.total();
    BandFigures band;
    // Sized before the silence test, so that a silent band still has one entry per window, all of
    // them empty.
    band.shortTerm.resize (ShortTermCorrelation::windowsIn (sums.steps().size()));
    const double energy = total.energy();
    // The first test also covers a signal without any frames, where both thresholds are 0 and
    // nothing is less than them.
    band.silent = energy <= 0.0 || energy < silentBelowWhole * wholeEnergy
                  || energy < 2.0 * ShortTermCorrelation::silentMeanSquare * static_cast<double> (total.frames);
    if (band.silent)
        return band;

    band.correlation = total.correlation();
    band.sideShare = total.sideShare();
    band.monoFoldDb = total.monoFoldDb();
    auto shortTerm = ShortTermCorrelation::measure (sums.steps(), windows);
    band.correlationMin = shortTerm.lowest;
    band.correlationP5 = shortTerm.fifthPercentile;
    band.shortTerm = std::move (shortTerm.series);
    // Steps become seconds here: a stretch from step 2 to step 12 runs from 0.2 s to 1.2 s. The
    // whole signal and the bands all append to the same list, told apart by index.
    for (const auto& found : shortTerm.stretches)
        stretches.push_back ({ index, found.firstStep * stepSeconds, found.endStep * stepSeconds, found.lowest });
    return band;
}

std::array<double, 2> StereoAnalysis::bandEdges (const BandSplit::Crossovers& crossovers, int band, double sampleRate) noexcept
{
    // An index out of range takes the nearest band, which keeps the array reads below in bounds;
    // broadband, being -1, gives the lowest band's edges.
    const auto b = static_cast<size_t> (std::clamp (band, 0, numBands - 1));
    return { b == 0 ? 0.0 : static_cast<double> (crossovers[b - 1]),
             b == numBands - 1 ? sampleRate / 2.0 : static_cast<double> (crossovers[b]) };
}
