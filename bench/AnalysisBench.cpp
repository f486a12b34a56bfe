#include "StereoNoise.h"
#include "dsp/StereoAnalysis.h"
#include "render/meters/LoudnessMeter.h"
#include "render/meters/StreamAnalyser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace
{
    // Audio seconds analysed per CPU second at 48 kHz: a whole ten-second file each time, from
    // prepare to the figures, in 512-sample blocks as the renderer reads them. Args: linear (1)
    // or minimum (0) phase, and loudness and true peak measured as well (1) or not (0); with
    // both, what an analysis of one file costs beyond reading it.
    void analysisRealtimeFactor (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        const bool linear = state.range (0) != 0;
        const bool loudness = state.range (1) != 0;
        const StereoNoise input (static_cast<size_t> (10.0 * rate));
        const auto frames = static_cast<int> (input.size());

        StereoAnalysis::Settings settings;
        settings.linearPhase = linear;
        StereoAnalysis analysis;
        LoudnessMeter meter;
        for (auto _ : state)
        {
            analysis.prepare (rate, settings, frames);
            if (loudness)
                meter.prepare (rate);
            for (int at = 0; at < frames; at += blockSize)
            {
                const int n = std::min (blockSize, frames - at);
                analysis.add (input.left.data() + at, input.right.data() + at, n);
                if (loudness)
                    meter.add (input.left.data() + at, input.right.data() + at, n);
            }
            auto figures = analysis.finish();
            benchmark::DoNotOptimize (figures.whole.correlation);
            if (loudness)
            {
                auto levels = meter.figures();
                benchmark::DoNotOptimize (levels.loudnessLufs);
            }
        }
        state.counters["realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsIterationInvariantRate);
        state.SetLabel (std::string (linear ? "linear" : "minimum") + (loudness ? ", with loudness" : ""));
    }

    // Audio seconds per wall-clock second for everything a file's report gives (the stereo
    // analysis, loudness and true peak) as the renderer measures it: on the calling thread (0),
    // or on threads of its own beside it (1), the caller only handing the blocks over.
    void streamAnalyserRealtimeFactor (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        const bool ownThreads = state.range (0) != 0;
        const StereoNoise input (static_cast<size_t> (10.0 * rate));
        const auto frames = static_cast<int> (input.size());

        StreamAnalyser analyser;
        for (auto _ : state)
        {
            analyser.prepare (rate, {}, frames, ownThreads);
            for (int at = 0; at < frames; at += blockSize)
                analyser.add (input.left.data() + at, input.right.data() + at, std::min (blockSize, frames - at));
            auto measures = analyser.finish();
            benchmark::DoNotOptimize (measures.loudness.truePeakDbtp);
        }
        state.counters["realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsIterationInvariantRate);
        state.SetLabel (ownThreads ? "on threads of its own" : "on the calling thread");
    }
}

BENCHMARK (analysisRealtimeFactor)->ArgsProduct ({ { 1, 0 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (streamAnalyserRealtimeFactor)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
