#include "StereoNoise.h"
#include "render/command/RenderCommand.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double fileSeconds = 600.0;

    // Two copies of ten minutes of 24-bit stereo noise at 48 kHz, written once for every
    // benchmark of the run, and a folder for what the renders write.
    class Files
    {
    public:
        Files()
        {
            (void) folder.createDirectory();
            (void) outputs.createDirectory();
            const StereoNoise noise (static_cast<size_t> (fileSeconds * rate));
            const float* channels[] = { noise.left.data(), noise.right.data() };
            for (const auto& file : { first, second })
            {
                auto stream = std::make_unique<juce::FileOutputStream> (file);
                std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 24, {}, 0));
                stream.release();
                writer->writeFromFloatArrays (channels, 2, static_cast<int> (noise.size()));
            }
        }
        ~Files() { (void) folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("daredo-render-bench");
        juce::File first = folder.getChildFile ("first.wav"), second = folder.getChildFile ("second.wav");
        juce::File outputs = folder.getChildFile ("out");
    };

    const Files& files()
    {
        static const Files made;
        return made;
    }

    // One run of the renderer as the program makes it, in this process; `cores` as the run may
    // count on (1: a file's analysis keeps to its own thread). The wall-clock seconds it took.
    double wallSeconds (juce::StringArray args, int cores)
    {
        std::ostringstream out, err;
        RenderCommand command (out, err);
        command.cores = cores;
        const auto start = std::chrono::steady_clock::now();
        const auto code = command.run (args);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (code != RenderCommand::success)
            throw std::runtime_error (err.str());
        return seconds;
    }

    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    // The runs compared, taken in turn within every iteration so that a machine busy with other
    // work weighs on all of them alike; counters give each one's mean wall time and the ratios.
    void compare (benchmark::State& state, const std::vector<std::pair<const char*, std::function<double()>>>& runs,
                  const std::vector<std::tuple<const char*, size_t, size_t>>& ratios)
    {
        // What is compared is how the runs use the cores: pinned to one, there is nothing to see.
        if (RenderCommand::usableCores() < 2)
        {
            state.SkipWithError ("needs two cores or more; run it without taskset");
            return;
        }
        const juce::ScopedJuceInitialiser_GUI framework;
        (void) files();
        std::vector<double> totals (runs.size(), 0.0);
        for (auto _ : state)
            for (size_t r = 0; r < runs.size(); ++r)
                totals[r] += runs[r].second();
        for (size_t r = 0; r < runs.size(); ++r)
            state.counters[runs[r].first] = benchmark::Counter (totals[r], benchmark::Counter::kAvgIterations);
        for (const auto& [name, numerator, denominator] : ratios)
            state.counters[name] = totals[numerator] / totals[denominator];
    }

    // A ten-minute file: a quiet render (no analysis), --analyze with a file's analysis on
    // threads of its own (the cores the machine has) and on one thread, and a render with its
    // summary (input and output analysed). Seconds of wall time; ratios to the quiet render.
    void oneFile (benchmark::State& state)
    {
        const auto& f = files();
        const auto out = path (f.outputs.getChildFile ("one.wav"));
        const int cores = RenderCommand::usableCores();
        compare (state,
                 { { "quiet_s", [&] { return wallSeconds ({ path (f.first), out, "--quiet" }, cores); } },
                   { "analyze_s", [&] { return wallSeconds ({ "--analyze", path (f.first), "--quiet" }, cores); } },
                   { "analyze_1thread_s", [&] { return wallSeconds ({ "--analyze", path (f.first), "--quiet" }, 1); } },
                   { "render_summary_s", [&] { return wallSeconds ({ path (f.first), out, "--report", path (f.outputs.getChildFile ("r.json")) }, cores); } } },
                 { { "analyze/quiet", 1, 0 }, { "analyze_1thread/quiet", 2, 0 }, { "render_summary/quiet", 3, 0 } });
        state.SetLabel ("10 min at 48 kHz, " + std::to_string (cores) + " cores");
    }

    // Two ten-minute files with --jobs 2 against --jobs 1: quiet renders, and analyses.
    void twoFiles (benchmark::State& state)
    {
        const auto& f = files();
        const int cores = RenderCommand::usableCores();
        const juce::StringArray both { path (f.first), path (f.second) };
        auto run = [&] (juce::StringArray args, const char* jobs) {
            args.addArray (both);
            args.addArray ({ "--jobs", jobs, "--quiet" });
            return wallSeconds (args, cores);
        };
        const auto outputs = path (f.outputs);
        compare (state,
                 { { "quiet_jobs1_s", [&] { return run ({ "--output-dir", outputs }, "1"); } },
                   { "quiet_jobs2_s", [&] { return run ({ "--output-dir", outputs }, "2"); } },
                   { "analyze_jobs1_s", [&] { return run ({ "--analyze" }, "1"); } },
                   { "analyze_jobs2_s", [&] { return run ({ "--analyze" }, "2"); } } },
                 { { "quiet_jobs2/jobs1", 1, 0 }, { "analyze_jobs2/jobs1", 3, 2 } });
        state.SetLabel ("2 x 10 min at 48 kHz, " + std::to_string (cores) + " cores");
    }
}

BENCHMARK (oneFile)->Iterations (3)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (twoFiles)->Iterations (3)->Unit (benchmark::kSecond)->UseRealTime();
