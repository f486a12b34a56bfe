#include "StereoProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>

namespace
{
    void setParameter (StereoProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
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

    // Audio seconds processed per CPU second, 512-sample blocks, args: rate, linear (1) or minimum (0).
    void realtimeFactor (benchmark::State& state)
    {
        const double rate = static_cast<double> (state.range (0));
        const bool linear = state.range (1) != 0;
        constexpr int blockSize = 512;

        StereoProcessor p;
        setParameter (p, "phase", linear ? 0.0f : 1.0f);
        p.prepareToPlay (rate, blockSize);
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.makeCopyOf (input, true);
            p.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.counters["realtime"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
        state.SetLabel (linear ? "linear" : "minimum");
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

        StereoProcessor p;
        p.prepareToPlay (rate, blockSize);
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        double worst = 0.0;
        int block = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            if (moving)
                setParameter (p, "x1", (++block % 2) == 0 ? 120.0f : 121.0f);
            buffer.makeCopyOf (input, true);
            state.ResumeTiming();

            const auto start = std::chrono::steady_clock::now();
            p.processBlock (buffer, midi);
            const auto end = std::chrono::steady_clock::now();
            worst = std::max (worst, std::chrono::duration<double, std::micro> (end - start).count());
        }
        state.counters["worst_us"] = worst;
        state.counters["period_share"] = worst / periodMicroseconds;
        state.SetLabel (moving ? "crossover moving" : "crossovers steady");
    }
}

BENCHMARK (realtimeFactor)
    ->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 1, 0 } })
    ->Unit (benchmark::kMicrosecond);

// 64 callbacks make one linear block of 4096 samples: run many blocks' worth.
BENCHMARK (worstCallback)->Arg (1)->Arg (0)->Iterations (64 * 200)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The parameter tree needs the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
