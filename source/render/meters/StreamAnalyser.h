#pragma once

#include "LoudnessMeter.h"
#include "TruePeakMeter.h"
#include "analysis/AnalysisReport.h"
#include "analysis/RingThread.h"
#include "dsp/StereoAnalysis.h"

#include <array>
#include <cstdint>

// Everything the report gives for one stereo stream, fed block by block: the stereo analysis,
// the loudness and the true peak. With `ownThreads` they are measured beside the caller, on
// two threads that cost about the same: the stereo analysis with the true peaks, and the
// loudness; the caller only hands the samples over. The figures are the same either way.
class StreamAnalyser
{
public:
    void prepare (double sampleRate, const StereoAnalysis::Settings& settings, std::int64_t expectedFrames, bool ownThreads);

    void add (const float* left, const float* right, int numFrames);

    // Waits for the threads, if any; call once, then prepare again.
    AnalysisReport::Measures finish();

private:
    StereoAnalysis analysis;
    LoudnessMeter loudness;
    std::array<TruePeakMeter, 2> truePeaks;

    RingThread stereo { 2 }, loudnessThread { 2 };
    bool threaded = false;
};
