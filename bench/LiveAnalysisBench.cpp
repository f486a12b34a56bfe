#include "StereoNoise.h"
#include "WorkingSetting.h"
#include "analysis/HistoryFeed.h"
#include "analysis/LiveAnalyser.h"
#include "analysis/SongHistory.h"
#include "dsp/StereoImager.h"
#include "plugin/ParameterIds.h"
#include "plugin/StereoProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int hostBlock = 64;

    // CPU seconds of the calling thread alone: the analysis thread, busy beside it, is not
    // counted against the audio thread.
    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    void setWorkingSetting (StereoProcessor& processor)
    {
        auto set = [&processor] (const char* id, float plain) {
            auto* parameter = processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };
        set (ParameterIds::width[0], 0.0f);
        set (ParameterIds::width[2], 130.0f);
        set (ParameterIds::width[3], 160.0f);
        set (ParameterIds::stereoize, 30.0f);
    }

    // What the live analysis adds to the audio thread: a processor's callbacks at 64-sample
    // blocks with the analysis on against the same without it, in turns within each
    // iteration, on the calling thread's own CPU time; the ratio as a counter. Arg: linear (1)
    // or minimum (0) phase.
    void liveAnalysisOnTheAudioThread (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        const bool linear = state.range (0) != 0;
        const StereoNoise noise (static_cast<size_t> (rate));
        std::vector<std::unique_ptr<StereoProcessor>> processors;
        for (const bool on : { true, false })
        {
            auto processor = std::make_unique<StereoProcessor>();
            setWorkingSetting (*processor);
            auto* phase = processor->apvts.getParameter (ParameterIds::phase);
            phase->setValueNotifyingHost (linear ? 0.0f : 1.0f);
            processor->setLiveAnalysis (on);
            processor->setPlayConfigDetails (2, 2, rate, hostBlock);
            processor->prepareToPlay (rate, hostBlock);
            processors.push_back (std::move (processor));
        }

        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;
        auto second = [&] (StereoProcessor& processor) {
            const auto start = threadSeconds();
            for (size_t at = 0; at + hostBlock <= noise.size(); at += hostBlock)
            {
                buffer.copyFrom (0, 0, noise.left.data() + at, hostBlock);
                buffer.copyFrom (1, 0, noise.right.data() + at, hostBlock);
                processor.processBlock (buffer, midi);
            }
            return threadSeconds() - start;
        };
        std::vector<double> ratios;
        for (auto _ : state)
        {
            const auto with = second (*processors[0]);
            const auto without = second (*processors[1]);
            ratios.push_back (with / without);
            state.SetIterationTime (with);
        }
        state.counters["with_over_without"] = median (ratios);
        state.SetLabel (linear ? "linear" : "minimum");
    }

    // What the analysis thread spends on one instance: its input and its output measured into
    // their histories as the host's 64-sample blocks arrive, with the figures measured again
    // three times a second as for an open window, against what the instance's own chain
    // spends on the same audio; in turns within each iteration, the ratio as a counter.
    // Arg: linear (1) or minimum (0) phase.
    void liveAnalysisThreadCost (benchmark::State& state)
    {
        const bool linear = state.range (0) != 0;
        constexpr double seconds = 10.0;
        const StereoNoise noise (static_cast<size_t> (seconds * rate));
        const BandSplit::Crossovers crossovers { 120.0f, 1000.0f, 6000.0f };
        const auto publishEvery = static_cast<size_t> (rate / 3.0);

        const auto settings = workingSettings (linear);
        std::vector<float> left (hostBlock), right (hostBlock);

        std::vector<double> ratios;
        for (auto _ : state)
        {
            StereoImager chain;
            chain.setSettings (settings);
            chain.prepare (rate, hostBlock);
            auto start = threadSeconds();
            for (size_t at = 0; at + hostBlock <= noise.size(); at += hostBlock)
            {
                std::copy_n (noise.left.data() + at, hostBlock, left.data());
                std::copy_n (noise.right.data() + at, hostBlock, right.data());
                chain.setSettings (settings);
                chain.process (left.data(), right.data(), hostBlock);
            }
            const auto processing = threadSeconds() - start;

            SongHistory inputHistory, outputHistory;
            inputHistory.reset (rate);
            outputHistory.reset (rate);
            HistoryFeed input (inputHistory), output (outputHistory);
            start = threadSeconds();
            for (size_t at = 0; at + hostBlock <= noise.size(); at += hostBlock)
            {
                const auto position = static_cast<std::int64_t> (at);
                input.add (position, noise.left.data() + at, noise.right.data() + at, hostBlock, crossovers, linear);
                output.add (position, noise.right.data() + at, noise.left.data() + at, hostBlock, crossovers, linear);
                if ((at / hostBlock) % (publishEvery / hostBlock) == 0)
                {
                    benchmark::DoNotOptimize (inputHistory.figures (input.effectiveCrossovers(), {}));
                    benchmark::DoNotOptimize (outputHistory.figures (output.effectiveCrossovers(), {}));
                }
            }
            const auto analysing = threadSeconds() - start;
            ratios.push_back (analysing / processing);
            state.SetIterationTime (analysing);
        }
        state.counters["analysis_over_processing"] = median (ratios);
        state.SetLabel (linear ? "linear" : "minimum");
    }
}

BENCHMARK (liveAnalysisOnTheAudioThread)->Arg (1)->Arg (0)->Iterations (15)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (liveAnalysisThreadCost)->Arg (1)->Arg (0)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
