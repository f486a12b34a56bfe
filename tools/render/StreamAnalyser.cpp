/*
 * Feeds each block to the stereo analysis and the loudness meter, and to two per-channel peak
 * threads when these are in use, then merges the figures in finish.
 */
#include "StreamAnalyser.h"

#include <algorithm>
#include <cmath>

void StreamAnalyser::prepare (double sampleRate, const StereoAnalysis::Settings& settings, std::int64_t expectedFrames, bool spareCores)
{
    analysis.prepare (sampleRate, settings, expectedFrames);
    // Both channels must start, or the loudness meter is told to measure the true peak itself.
    peaksApart = spareCores && truePeaks[0].start (sampleRate) && truePeaks[1].start (sampleRate);
    loudness.prepare (sampleRate, ! peaksApart);
}

void StreamAnalyser::add (const float* left, const float* right, int numFrames)
{
    if (peaksApart)
    {
        truePeaks[0].add (left, numFrames);
        truePeaks[1].add (right, numFrames);
    }
    analysis.add (left, right, numFrames);
    loudness.add (left, right, numFrames);
}

AnalysisReport::Measures StreamAnalyser::finish()
{
    AnalysisReport::Measures measures { analysis.finish(), loudness.figures() };
    if (peaksApart)
    {
        // The higher channel's, as the stereo meter gives it.
        const auto left = truePeaks[0].finish(), right = truePeaks[1].finish();
        const auto highest = std::max (left.value_or (0.0), right.value_or (0.0));
        // Silence has no logarithm, so the meter's own value stays; a peak of 0.5 gives about
        // -6.02.
        if (highest > 0.0)
            measures.loudness.truePeakDbtp = 20.0 * std::log10 (highest);
    }
    return measures;
}
