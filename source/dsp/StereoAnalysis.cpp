/*
 * Turns a stereo signal into width and mono-compatibility figures for the whole signal and four
 * bands. Blocks go through the band stream, which calls back into the sums, so five sets of step
 * sums grow side by side. finish() gathers them into one series set and hands it to the static
 * figuresOf(), which holds no state and so also serves sums kept elsewhere. That in turn measures
 * each series by itself and collects the out-of-phase stretches in one shared list.
 */
#include "StereoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <tuple>

void StereoAnalysis::prepare (double sampleRate, const Settings& newSettings, std::int64_t expectedFrames)
{
    settings = newSettings;
    rate = sampleRate;
    frames = 0;
    stream.prepare (sampleRate, settings.crossovers, settings.linearPhase);
    // All five are started at the same rate, so step k covers the same samples in each, and the
    // interleaved adding can rely on common boundaries.
    sums.wholeSteps.start (sampleRate, expectedFrames);
    for (auto& band : sums.bandSteps)
        band.start (sampleRate, expectedFrames);
}

void StereoAnalysis::add (const float* left, const float* right, int numFrames)
{
    stream.add (left, right, numFrames, sums);
    frames += numFrames;
}

void StereoAnalysis::Sums::whole (const float* mid, const float* side, int count)
{
    wholeSteps.add (mid, side, 1, static_cast<size_t> (count));
}

void StereoAnalysis::Sums::bands (const AlignedBandSplit::Frames& bandFrames)
{
    static_assert (numBands == MidSideSums::interleaved);
    StepSums::addInterleaved ({ &bandSteps[0], &bandSteps[1], &bandSteps[2], &bandSteps[3] }, bandFrames.mid, bandFrames.side,
                              static_cast<size_t> (bandFrames.count));
}

StereoAnalysis::Figures StereoAnalysis::finish()
{
    // The stream is given the sums once more and may still add to them, so they are read only
    // after this call.
    stream.finish (sums);

    StepSeries series;
    series.steps[0] = sums.wholeSteps.steps();
    series.totals[0] = sums.wholeSteps.total();
    for (size_t b = 0; b < numBands; ++b)
    {
        series.steps[b + 1] = sums.bandSteps[b].steps();
        series.totals[b + 1] = sums.bandSteps[b].total();
    }
    auto figures = figuresOf (series, 0, rate, stream.effectiveCrossovers(), settings);
    // The shared calculation counts time in whole steps; a stream from zero has an exact length.
    // At 44100 Hz, 55125 frames make 12 whole steps, or 1.2 s, and the end becomes 1.25 s here.
    figures.frames = frames;
    figures.end = rate > 0.0 ? static_cast<double> (frames) / rate : 0.0;
    figures.peak = stream.takePeak();
    return figures;
}

StereoAnalysis::Figures StereoAnalysis::figuresOf (const StepSeries& series, std::int64_t firstStep, double sampleRate,
                                                   const BandSplit::Crossovers& effectiveCrossovers, const Settings& settings)
{
    Figures figures;
    figures.sampleRate = sampleRate;
    figures.frames = series.totals[0].frames;
    figures.crossovers = effectiveCrossovers;
    figures.start = static_cast<double> (firstStep) * stepSeconds;
    figures.end = figures.start + static_cast<double> (series.steps[0].size()) * stepSeconds;

    const double wholeEnergy = series.totals[0].energy();
    const ShortTermCorrelation::Settings windows { settings.outOfPhaseBelow, stretchSteps (settings.outOfPhaseSeconds) };
    figures.whole = figuresOf (series.steps[0], series.totals[0], wholeEnergy, windows, broadband, firstStep, figures.outOfPhase);
    for (size_t b = 0; b < numBands; ++b)
        figures.bands[b] = figuresOf (series.steps[b + 1], series.totals[b + 1], wholeEnergy, windows, static_cast<int> (b), firstStep,
                                      figures.outOfPhase);
    // Broadband is -1, so it sorts ahead of the bands at an equal start. Equal steps give exactly
    // equal starts, since each is computed by the same expression.
    std::stable_sort (figures.outOfPhase.begin(), figures.outOfPhase.end(),
                      [] (const Stretch& a, const Stretch& b) { return std::tie (a.start, a.band) < std::tie (b.start, b.band); });
    return figures;
}

// A length between steps rounds up: 0.25 s gives 2.5, so three steps. Negative lengths become
// zero, and the measurement itself never reports less than a window.
int StereoAnalysis::stretchSteps (double seconds) noexcept
{
    // A hair under a whole step counts as it: 1.0 s is ten steps, not eleven by rounding.
    return static_cast<int> (std::ceil (std::max (seconds, 0.0) * StepSums::stepsPerSecond - 1e-9));
}

StereoAnalysis::BandFigures StereoAnalysis::figuresOf (const std::vector<MidSideSums>& steps, const MidSideSums& total,
                                                       double wholeEnergy, const ShortTermCorrelation::Settings& windows,
                                                       int index, std::int64_t firstStep, std::vector<Stretch>& stretches)
{
    BandFigures band;
    // Sized before the silence check, so that a silent band still has one empty entry per window
    // and lines up with the other series.
    band.shortTerm.resize (ShortTermCorrelation::windowsIn (steps.size()));
    const double energy = total.energy();
    // The first test catches a signal of pure zeros, where the whole energy is zero too and the
    // strict comparisons after it would both be false. The factor 2.0 is there because energy
    // counts both channels.
    band.silent = energy <= 0.0 || energy < silentBelowWhole * wholeEnergy
                  || energy < 2.0 * ShortTermCorrelation::silentMeanSquare * static_cast<double> (total.frames);
    if (band.silent)
        return band;

    band.correlation = total.correlation();
    band.sideShare = total.sideShare();
    band.monoFoldDb = total.monoFoldDb();
    auto shortTerm = ShortTermCorrelation::measure (steps, windows);
    band.correlationMin = shortTerm.lowest;
    band.correlationP5 = shortTerm.fifthPercentile;
    band.shortTerm = std::move (shortTerm.series);
    // Steps found are counted from the start of this series; adding firstStep moves them onto the
    // timeline. With firstStep 50, a stretch from step 3 to 13 runs from 5.3 s to 6.3 s.
    for (const auto& found : shortTerm.stretches)
        stretches.push_back ({ index, static_cast<double> (firstStep + found.firstStep) * stepSeconds,
                               static_cast<double> (firstStep + found.endStep) * stepSeconds, found.lowest });
    return band;
}

std::array<double, 2> StereoAnalysis::bandEdges (const BandSplit::Crossovers& crossovers, int band, double sampleRate) noexcept
{
    // Out-of-range bands take the nearest one, which keeps the crossover indices valid. With
    // crossovers at 120, 1000 and 6000 Hz and a rate of 48000, band 0 gives 0 to 120 and band 3
    // gives 6000 to 24000.
    const auto b = static_cast<size_t> (std::clamp (band, 0, numBands - 1));
    return { b == 0 ? 0.0 : static_cast<double> (crossovers[b - 1]),
             b == numBands - 1 ? sampleRate / 2.0 : static_cast<double> (crossovers[b]) };
}
