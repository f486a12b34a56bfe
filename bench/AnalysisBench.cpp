#include "StereoNoise.h"
#include "dsp/StereoAnalysis.h"
#include "render/meters/LoudnessMeter.h"
#include "render/meters/StreamAnalyser.h"
#include "render/meters/TruePeakMeter.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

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
        std::array<TruePeakMeter, 2> truePeaks;
        for (auto _ : state)
        {
            analysis.prepare (rate, settings, frames);
            if (loudness)
            {
                meter.prepare (rate);
                for (auto& truePeak : truePeaks)
                    truePeak.prepare (rate);
            }
            for (int at = 0; at < frames; at += blockSize)
            {
                const int n = std::min (blockSize, frames - at);
                analysis.add (input.left.data() + at, input.right.data() + at, n);
                if (loudness)
                {
                    meter.add (input.left.data() + at, input.right.data() + at, n);
                    truePeaks[0].add (input.left.data() + at, n);
                    truePeaks[1].add (input.right.data() + at, n);
                }
            }
            auto figures = analysis.finish();
            benchmark::DoNotOptimize (figures.whole.correlation);
            if (loudness)
            {
                auto levels = meter.figures();
                benchmark::DoNotOptimize (levels.loudnessLufs);
                auto peak = truePeaks[0].peak();
                benchmark::DoNotOptimize (peak);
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

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    // The true peak of ten seconds of stereo noise at 48 kHz in 512-sample blocks: the meter
    // against libebur128 as the meter used it before (a state per channel in true-peak mode).
    // Both run in every round, in turns, so that the machine's drift touches both alike; the
    // counters are the medians of the rounds, the ratio of each round taken within it.
    void truePeakAgainstLibebur128 (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        const StereoNoise input (static_cast<size_t> (10.0 * rate));
        const auto frames = static_cast<int> (input.size());
        const std::array<const float*, 2> channels { input.left.data(), input.right.data() };

        auto ours = [&] {
            std::array<TruePeakMeter, 2> meters;
            for (auto& meter : meters)
                meter.prepare (rate);
            for (int at = 0; at < frames; at += blockSize)
                for (size_t c = 0; c < meters.size(); ++c)
                    meters[c].add (channels[c] + at, std::min (blockSize, frames - at));
            auto peak = std::max (meters[0].peak().value_or (0.0), meters[1].peak().value_or (0.0));
            benchmark::DoNotOptimize (peak);
        };
        auto theirs = [&] {
            std::array<ebur128_state*, 2> meters {};
            for (auto& meter : meters)
                meter = ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK);
            for (int at = 0; at < frames; at += blockSize)
                for (size_t c = 0; c < meters.size(); ++c)
                    ebur128_add_frames_float (meters[c], channels[c] + at, static_cast<size_t> (std::min (blockSize, frames - at)));
            std::array<double, 2> peaks {};
            for (size_t c = 0; c < meters.size(); ++c)
            {
                ebur128_true_peak (meters[c], 0, &peaks[c]);
                ebur128_destroy (&meters[c]);
            }
            benchmark::DoNotOptimize (peaks);
        };
        auto milliseconds = [] (auto& run) {
            const auto start = std::chrono::steady_clock::now();
            run();
            return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        };

        std::vector<double> oursMs, theirsMs, ratios;
        for (auto _ : state)
        {
            const bool oursFirst = ratios.size() % 2 == 0;
            const double first = oursFirst ? milliseconds (ours) : milliseconds (theirs);
            const double second = oursFirst ? milliseconds (theirs) : milliseconds (ours);
            oursMs.push_back (oursFirst ? first : second);
            theirsMs.push_back (oursFirst ? second : first);
            ratios.push_back (theirsMs.back() / oursMs.back());
        }
        state.counters["ours_ms"] = median (oursMs);
        state.counters["libebur128_ms"] = median (theirsMs);
        state.counters["libebur128_per_ours"] = median (ratios);
    }
}

BENCHMARK (analysisRealtimeFactor)->ArgsProduct ({ { 1, 0 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (truePeakAgainstLibebur128)->Unit (benchmark::kMillisecond);
BENCHMARK (streamAnalyserRealtimeFactor)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
