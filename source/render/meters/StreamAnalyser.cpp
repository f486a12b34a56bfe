/*
 * Passes each stretch of samples to the stereo analysis, the loudness meter and one true peak
 * meter per channel, either directly or through two RingThreads, and collects their figures in
 * finish. Calls go prepare, add as often as needed, then finish.
 */
#include "StreamAnalyser.h"

#include <algorithm>
#include <cmath>

void StreamAnalyser::prepare (double sampleRate, const StereoAnalysis::Settings& settings, std::int64_t expectedFrames, bool ownThreads)
{
    analysis.prepare (sampleRate, settings, expectedFrames);
    loudness.prepare (sampleRate);
    for (auto& truePeak : truePeaks)
        truePeak.prepare (sampleRate);
    threaded = ownThreads;
    if (! threaded)
        return;

    // Both callbacks use this object's meters through this, so it must stay where it is while the
    // threads run. No meter is fed by both threads.
    stereo.start ([this] (float* const* samples, int count) {
        analysis.add (samples[0], samples[1], count);
        truePeaks[0].add (samples[0], count);
        truePeaks[1].add (samples[1], count);
    });
    loudnessThread.start ([this] (float* const* samples, int count) { loudness.add (samples[0], samples[1], count); });
}

void StreamAnalyser::add (const float* left, const float* right, int numFrames)
{
    if (! threaded)
    {
        analysis.add (left, right, numFrames);
        loudness.add (left, right, numFrames);
        truePeaks[0].add (left, numFrames);
        truePeaks[1].add (right, numFrames);
        return;
    }
    const float* both[] = { left, right };
    stereo.add (both, numFrames);
    loudnessThread.add (both, numFrames);
}

AnalysisReport::Measures StreamAnalyser::finish()
{
    // The threads must be done before the meters are read below, or the figures could lack the
    // last samples.
    if (threaded)
    {
        stereo.finish();
        loudnessThread.finish();
    }
    AnalysisReport::Measures measures { analysis.finish(), loudness.figures() };
    // The higher channel's, as a stereo meter gives it.
    const auto highest = std::max (truePeaks[0].peak().value_or (0.0), truePeaks[1].peak().value_or (0.0));
    // Silence leaves 0.0, which has no finite level, so the figure stays unset. A peak of 0.5
    // gives about -6.02.
    if (highest > 0.0)
        measures.loudness.truePeakDbtp = 20.0 * std::log10 (highest);
    return measures;
}
