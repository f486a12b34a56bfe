#pragma once

#include "BandSplit.h"
#include "MidSideBandStream.h"
#include "ShortTermCorrelation.h"
#include "StepSums.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How wide a stereo signal is and how it holds up folded to mono, over its whole length, for
// the whole signal and for each of the plug-in's four bands, cut by the plug-in's own split so
// that the figures agree with what the window shows.
//
// Fed blocks of any size, then asked once for its figures. Everything it measures is a sum of
// mid and side products, kept per tenth of a second: the short-term windows are built from
// those sums at the end, when each signal's loudest window is known. The signal runs through in
// runs fixed by its position alone, so that the figures do not depend on the blocks it came in.
class StereoAnalysis
{
public:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr double stepSeconds = 1.0 / StepSums::stepsPerSecond;
    static constexpr double windowSeconds = ShortTermCorrelation::stepsPerWindow * stepSeconds;

    struct Settings
    {
        BandSplit::Crossovers crossovers { 120.0f, 1000.0f, 6000.0f }; // as set
        bool linearPhase = true;
        // Out-of-phase stretches: the short-term correlation below this for at least so long.
        double outOfPhaseBelow = -0.5;
        double outOfPhaseSeconds = 1.0;
    };

    // A band, or the whole signal, more than 60 dB below the whole signal is silent, and so is
    // a signal whose mean square is below -150 dBFS: its figures are all undefined.
    static constexpr double silentBelowWhole = 1e-6;

    // Empty where undefined: silence, or a correlation with a silent channel.
    struct BandFigures
    {
        bool silent = true;
        std::optional<double> correlation, correlationMin, correlationP5, sideShare, monoFoldDb;
        // The short-term correlation, one value per window; window k covers k to k + 4 tenths
        // of a second.
        std::vector<std::optional<double>> shortTerm;
    };

    static constexpr int broadband = -1;

    struct Stretch
    {
        int band = broadband;          // 0 to 3, or broadband
        double start = 0.0, end = 0.0; // seconds, to a tenth
        double lowest = 0.0;
    };

    struct Figures
    {
        double sampleRate = 0.0;
        std::int64_t frames = 0; // measured
        // The time the figures cover, in seconds: a file from 0 to its length; a history of
        // playback the song's time from its first step to its last, gaps included. Window k of
        // a short-term series starts k steps after `start`.
        double start = 0.0, end = 0.0;
        BandSplit::Crossovers crossovers {}; // as the split uses them
        std::array<float, 2> peak {};        // each channel's largest magnitude
        BandFigures whole;
        std::array<BandFigures, numBands> bands;
        // By start, the whole signal before the bands at the same start.
        std::vector<Stretch> outOfPhase;

        bool silent() const noexcept { return whole.silent; }
    };

    // Starts afresh; `expectedFrames`, when known, reserves room for the signal's sums.
    void prepare (double sampleRate, const Settings& settings, std::int64_t expectedFrames = 0);

    // Non-finite samples count as silence, as in the chain.
    void add (const float* left, const float* right, int numFrames);

    // The figures of everything added since prepare(); call once, then prepare again.
    Figures finish();

    // A signal held as step sums, the whole signal's and each band's, for figures measured
    // from sums kept elsewhere: step k of every series covers the same samples, a step with no
    // frames is a gap, and the totals hold every sample measured, steps that are not whole
    // included.
    static constexpr int numSeries = 1 + numBands; // the whole signal, then the bands
    struct StepSeries
    {
        std::array<std::vector<MidSideSums>, numSeries> steps;
        std::array<MidSideSums, numSeries> totals;
    };

    // The figures of such a signal whose first step starts `firstStep` steps into the timeline;
    // the caller adds the peak.
    static Figures figuresOf (const StepSeries& series, std::int64_t firstStep, double sampleRate,
                              const BandSplit::Crossovers& effectiveCrossovers, const Settings& settings);

    // The split's lower and upper edge of a band, in hertz: 0 below the lowest band, the
    // Nyquist frequency above the highest.
    static std::array<double, 2> bandEdges (const BandSplit::Crossovers& crossovers, int band, double sampleRate) noexcept;

private:
    struct Sums : MidSideBandStream::Sink
    {
        StepSums wholeSteps;
        std::array<StepSums, numBands> bandSteps;

        void whole (const float* mid, const float* side, int count) override;
        void bands (const AlignedBandSplit::Frames& frames) override;
    };

    static int stretchSteps (double seconds) noexcept;
    static BandFigures figuresOf (const std::vector<MidSideSums>& steps, const MidSideSums& total, double wholeEnergy,
                                  const ShortTermCorrelation::Settings& windows, int index, std::int64_t firstStep,
                                  std::vector<Stretch>& stretches);

    Settings settings;
    double rate = 0.0;
    std::int64_t frames = 0;
    MidSideBandStream stream;
    Sums sums;
};
