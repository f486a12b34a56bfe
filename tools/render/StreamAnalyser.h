#pragma once

#include "AnalysisReport.h"
#include "LoudnessMeter.h"
#include "TruePeakChannel.h"
#include "dsp/StereoAnalysis.h"

#include <array>
#include <cstdint>

// Everything the report gives for one stereo stream, fed block by block: the stereo analysis,
// the loudness and the true peak. With `spareCores`, each channel's true peak is measured on a
// thread of its own (TruePeakChannel), beside the rest on the caller's thread; the figures are
// the same either way.
class StreamAnalyser
{
public:
    void prepare (double sampleRate, const StereoAnalysis::Settings& settings, std::int64_t expectedFrames, bool spareCores);

    void add (const float* left, const float* right, int numFrames);

    // Waits for the threads, if any; call once, then prepare again.
    AnalysisReport::Measures finish();

private:
    StereoAnalysis analysis;
    LoudnessMeter loudness;
    std::array<TruePeakChannel, 2> truePeaks;
    bool peaksApart = false;
};
