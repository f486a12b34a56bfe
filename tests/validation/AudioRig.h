#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Drives a processor as a host's audio thread does: the whole render runs on a thread of its
// own, every callback is audited for heap, lock and file calls, and every output sample is
// checked to be a normal finite number (or zero).
class AudioRig
{
public:
    struct BlockReport
    {
        int start = 0;
        int length = 0;
        long allocations = 0;
        long locks = 0;
        long fileCalls = 0;

        long realtimeViolations() const noexcept { return allocations + locks + fileCalls; }
    };

    struct Result
    {
        juce::AudioBuffer<float> output;
        std::vector<BlockReport> blocks;
        long badSamples = 0; // NaN, infinite or subnormal

        long realtimeViolations() const;
        // Blocks, from the third on, whose calls differ from the second block's: a host and a
        // format wrapper make a fixed number of calls of their own in every callback.
        long irregularBlocks() const;
    };

    // Called on the audio thread before each block with the number of samples done so far.
    using BeforeBlock = std::function<void (int done)>;

    static constexpr int maxBlockSize = 4096;

    // Renders `input` (two channels) in blocks of the sizes `nextSize` gives (0 to maxBlockSize;
    // a block of 0 samples is processed too). The processor must already be prepared.
    static Result render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                          const std::function<int()>& nextSize, const BeforeBlock& beforeBlock = {});

    // Reproducible stereo noise with different content in the two channels.
    static juce::AudioBuffer<float> noise (int length, int seed);

    // The sizes under test: fixed ones (0 alternates empty blocks with short ones), and a seeded
    // run of random ones.
    static std::function<int()> fixedSize (int size);
    static std::function<int()> randomSizes (int seed);
};
