#include "CallbackTimes.h"
#include "HeapInUse.h"
#include "WorkingSetting.h"
#include "dsp/StereoImager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{
    // One host callback: the settings at the block start, then the block, denormals flushed.
    void processBlock (StereoImager& imager, const StereoImager::Settings& settings, juce::AudioBuffer<float>& buffer)
    {
        const juce::ScopedNoDenormals noDenormals;
        imager.setSettings (settings);
        imager.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
    }

    juce::AudioBuffer<float> noiseBlock (int length)
    {
        juce::Random random (1);
        juce::AudioBuffer<float> block (2, length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                block.setSample (c, i, random.nextFloat() - 0.5f);
        return block;
    }

    // Audio seconds processed per CPU second, 512-sample blocks, args: rate, linear (1) or
    // minimum (0), and the controls: a new instance's (0) or the working setting (1).
    void realtimeFactor (benchmark::State& state)
    {
        const double rate = static_cast<double> (state.range (0));
        const bool linear = state.range (1) != 0;
        const bool working = state.range (2) != 0;
        constexpr int blockSize = 512;

        StereoImager::Settings settings;
        settings.linearPhase = linear;
        if (working)
            settings = workingSettings (linear);
        StereoImager imager;
        imager.setSettings (settings);
        imager.prepare (rate, blockSize);
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            buffer.makeCopyOf (input, true);
            processBlock (imager, settings, buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.counters["realtime"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
        state.SetLabel (std::string (linear ? "linear" : "minimum") + (working ? ", working setting" : ""));
    }

    // How the callbacks' durations spread at 64-sample blocks, 48 kHz, linear phase, every
    // callback timed: the median, the 99.5th percentile over it (the spread), and the worst.
    // Arg: 0 the controls of a new instance, 1 the first crossover moving 1 Hz every callback
    // (100 to 399 Hz and round again), so that every linear block sees another value and
    // redesigns its kernels, 2 the working setting (stereoize on).
    void worstCallback (benchmark::State& state)
    {
        const auto scenario = state.range (0);
        constexpr double rate = 48000.0;
        constexpr int blockSize = 64;
        const double periodMicroseconds = 1.0e6 * blockSize / rate;

        auto settings = scenario == 2 ? workingSettings (true) : StereoImager::Settings {};
        StereoImager imager;
        imager.setSettings (settings);
        imager.prepare (rate, blockSize);
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        CallbackTimes times;
        times.reserve (static_cast<size_t> (state.max_iterations));
        int callback = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            if (scenario == 1)
                settings.crossover[0] = 100.0f + static_cast<float> (callback % 300);
            ++callback;
            buffer.makeCopyOf (input, true);
            state.ResumeTiming();

            const auto start = std::chrono::steady_clock::now();
            processBlock (imager, settings, buffer);
            const auto end = std::chrono::steady_clock::now();
            times.add (std::chrono::duration<double, std::micro> (end - start).count());
        }
        // The first second is left out: the chain and the caches are still settling there.
        const auto summary = times.summarise (static_cast<size_t> (rate / blockSize));
        state.counters["median_us"] = summary.median;
        state.counters["p99.5_us"] = summary.percentile995;
        state.counters["spread"] = summary.spread();
        state.counters["worst_us"] = summary.worst;
        state.counters["worst_period_share"] = summary.worst / periodMicroseconds;
        const char* labels[] = { "crossovers steady", "crossover moving every callback", "working setting" };
        state.SetLabel (labels[scenario]);
    }

    // Heap taken by one prepared signal chain, and what it takes on top after two minutes of
    // audio with every control moving. Arg: sample rate.
    void footprint (benchmark::State& state)
    {
        const double rate = static_cast<double> (state.range (0));
        constexpr int blockSize = 512;
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            const auto before = heapInUse();
            StereoImager::Settings settings;
            auto imager = std::make_unique<StereoImager>();
            imager->setSettings (settings);
            imager->prepare (rate, blockSize);
            const auto prepared = heapInUse();

            const int blocks = static_cast<int> (120.0 * rate / blockSize);
            for (int block = 0; block < blocks; ++block)
            {
                if (block % 100 == 0)
                {
                    const float step = static_cast<float> (block / 100 % 10);
                    settings.crossover[1] = 500.0f + 100.0f * step;
                    settings.width[1] = 20.0f * step;
                    settings.stereoize = 10.0f * step;
                    settings.linearPhase = block % 3000 < 1500;
                }
                buffer.makeCopyOf (input, true);
                processBlock (*imager, settings, buffer);
            }
            const auto later = heapInUse();

            state.counters["instance_kB"] = static_cast<double> (prepared - before) / 1024.0;
            state.counters["growth_bytes"] = static_cast<double> (later) - static_cast<double> (prepared);
        }
    }
}

BENCHMARK (realtimeFactor)
    ->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 1, 0 }, { 0 } })
    ->Args ({ 48000, 1, 1 })
    ->Args ({ 48000, 0, 1 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (footprint)->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kMillisecond);

// Twenty seconds of callbacks.
BENCHMARK (worstCallback)->Arg (0)->Arg (1)->Arg (2)->Iterations (15000)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
