#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "render/input/AudioInputReader.h"
#include "render/meters/LevelTally.h"

#include <atomic>
#include <functional>

// Streams a file through a processor block by block, as a host's offline bounce does.
//
// By default the processor's reported latency is compensated: the first `latency` output
// samples are dropped and as many samples of silence are fed after the input, so the output
// lines up with the input sample for sample and has its length. With `keepLatency` nothing is
// dropped and the output is the input's length plus the latency.
//
// Without a processor the input is only read (for its analysis); without a writer the output
// goes nowhere but to `outputTap`.
class OfflineRenderer
{
public:
    struct Settings
    {
        int blockSize = 512;
        bool keepLatency = false;
    };

    struct Result
    {
        juce::String error; // empty on success
        bool cancelled = false;
        double sampleRate = 0.0;
        juce::int64 inputFrames = 0, outputFrames = 0;
        int latency = 0;
        LevelTally input, output;
    };

    // Called after every block with the fraction done, on the rendering thread.
    std::function<void (double)> onProgress;

    // Given the input's frames as read (a mono file on both channels) and the output's frames
    // as written, in order, each frame once; on the rendering thread.
    using Tap = std::function<void (const float* left, const float* right, int numFrames)>;
    Tap inputTap, outputTap;

    // Polled between blocks; when it becomes true, rendering stops with `cancelled` set.
    const std::atomic<bool>* cancelRequested = nullptr;

    // Reading stops at the input's first refusal, which becomes the result's error.
    Result render (juce::AudioProcessor* processor, AudioInputReader& input, juce::AudioFormatWriter* writer, const Settings& settings);

private:
    static bool readBlock (AudioInputReader& input, juce::AudioBuffer<float>& block, int numFrames);
};
