#include "StereoImager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
    // minimum (0), and the stereoize amount in percent (0 is the default).
    void realtimeFactor (benchmark::State& state)
    {
        const double rate = static_cast<double> (state.range (0));
        const bool linear = state.range (1) != 0;
        const auto stereoize = static_cast<float> (state.range (2));
        constexpr int blockSize = 512;

        StereoImager::Settings settings;
        settings.linearPhase = linear;
        settings.stereoize = stereoize;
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
        state.SetLabel (std::string (linear ? "linear" : "minimum") + (stereoize > 0.0f ? ", stereoize" : ""));
    }

    // The slowest single callback at 64-sample blocks, 48 kHz, linear phase. With arg 1 a
    // crossover moves every block, so every completed linear block also redesigns its kernels;
    // with arg 0 the crossovers stay and the worst callback is the plain block step.
    void worstCallback (benchmark::State& state)
    {
        const bool moving = state.range (0) != 0;
        constexpr double rate = 48000.0;
        constexpr int blockSize = 64;
        const double periodMicroseconds = 1.0e6 * blockSize / rate;

        StereoImager::Settings settings;
        StereoImager imager;
        imager.setSettings (settings);
        imager.prepare (rate, blockSize);
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        // 64 callbacks fill one linear block of 4096 samples; the last of them runs the block step.
        const int callbacksPerBlock = StereoImager::blockLengthForRate (rate) / blockSize;
        std::vector<double> blockStepDurations;
        double worst = 0.0, blockStepTotal = 0.0;
        int blockSteps = 0;
        int block = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            ++block;
            if (moving)
                settings.crossover[0] = block % 2 == 0 ? 120.0f : 121.0f;
            buffer.makeCopyOf (input, true);
            state.ResumeTiming();

            const auto start = std::chrono::steady_clock::now();
            processBlock (imager, settings, buffer);
            const auto end = std::chrono::steady_clock::now();
            const double microseconds = std::chrono::duration<double, std::micro> (end - start).count();
            worst = std::max (worst, microseconds);
            if (block % callbacksPerBlock == 0)
            {
                blockStepTotal += microseconds;
                ++blockSteps;
                blockStepDurations.push_back (microseconds);
            }
        }
        // The median block step: what the slowest callback costs without the machine's own hiccups.
        std::sort (blockStepDurations.begin(), blockStepDurations.end());
        const double median = blockStepDurations.empty() ? 0.0 : blockStepDurations[blockStepDurations.size() / 2];
        state.counters["block_step_median_us"] = median;
        state.counters["median_share"] = median / periodMicroseconds;
        state.counters["worst_us"] = worst;
        state.counters["period_share"] = worst / periodMicroseconds;
        state.counters["block_step_mean_us"] = blockStepTotal / std::max (blockSteps, 1);
        state.SetLabel (moving ? "crossover moving" : "crossovers steady");
    }

    size_t heapInUse()
    {
#if defined(__GLIBC__)
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
#else
        return 0;
#endif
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
    ->Args ({ 48000, 1, 50 })
    ->Args ({ 48000, 0, 50 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (footprint)->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kMillisecond);

// Two hundred linear blocks' worth of callbacks.
BENCHMARK (worstCallback)->Arg (1)->Arg (0)->Iterations (64 * 200)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
