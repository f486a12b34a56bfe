/*
 * Feeds a stereo buffer through a processor block by block and gathers the output with one report
 * per block. The render loop asks a size callable for each block, runs the optional hook, then
 * audits only the processBlock call. The calling thread joins the audio thread before it returns,
 * so the captured references stay valid and the result needs no lock.
 */
#include "AudioRig.h"

#include "FileAudit.h"
#include "RealtimeAudit.h"

#include <cmath>
#include <thread>

namespace
{
    bool isBad (float x) { return ! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL; }
}

long AudioRig::Result::realtimeViolations() const
{
    long total = 0;
    for (const auto& block : blocks)
        total += block.realtimeViolations();
    return total;
}

AudioRig::Result AudioRig::render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                   const std::function<int()>& nextSize, const BeforeBlock& beforeBlock)
{
    const int length = input.getNumSamples();
    const int channels = juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());

    Result result;
    result.output.setSize (2, length);
    result.blocks.reserve (static_cast<size_t> (length) + 64);

    std::thread audio ([&] {
        juce::AudioBuffer<float> scratch (channels, maxBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);

        for (int done = 0; done < length;)
        {
            // The last block is cut to what is left: 1000 samples at size 512 give 512 and 488. A
            // size of 0 leaves done unchanged, so nextSize must sooner or later return a positive
            // one for the loop to end.
            const int size = juce::jmin (nextSize(), length - done);

            if (beforeBlock)
                beforeBlock (done);

            scratch.clear();
            for (int c = 0; c < 2; ++c)
                scratch.copyFrom (c, 0, input, c, done, size);
            // Refers to scratch's memory without copying, so the processor replaces its input in
            // place.
            juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), channels, size);

            BlockReport report;
            report.start = done;
            report.length = size;
            {
                FileAudit::start();
                RealtimeAudit::Scope audit;
                processor.processBlock (block, midi);
                const auto counts = audit.counts();
                report.allocations = counts.allocations + counts.deallocations;
                report.locks = counts.locks;
                report.fileCalls = FileAudit::stop();
            }
            // Stored once the audit scope has closed, so that the rig's own work is not counted.
            result.blocks.push_back (report);

            for (int c = 0; c < 2; ++c)
            {
                const float* samples = block.getReadPointer (c);
                for (int i = 0; i < size; ++i)
                    result.badSamples += isBad (samples[i]) ? 1 : 0;
                result.output.copyFrom (c, done, samples, size);
            }
            done += size;
        }
    });
    audio.join();
    return result;
}

long AudioRig::Result::irregularBlocks() const
{
    long irregular = 0;
    // Allocation counts of 5, 3, 3, 4 with equal lock and file counts give 1. Fewer than three
    // blocks give 0.
    for (size_t i = 2; i < blocks.size(); ++i)
        irregular += blocks[i].allocations != blocks[1].allocations || blocks[i].locks != blocks[1].locks
                             || blocks[i].fileCalls != blocks[1].fileCalls
                         ? 1
                         : 0;
    return irregular;
}

juce::AudioBuffer<float> AudioRig::noise (int length, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

std::function<int()> AudioRig::fixedSize (int size)
{
    // Empty callbacks alternate with short ones, so that the render still moves on.
    if (size == 0)
        return [empty = false]() mutable { return (empty = ! empty) ? 0 : 64; };
    return [size] { return size; };
}

std::function<int()> AudioRig::randomSizes (int seed)
{
    // Shared, so that copies of the returned function draw from one sequence instead of each
    // repeating it.
    auto random = std::make_shared<juce::Random> (seed);
    return [random] { return random->nextInt (maxBlockSize + 1); };
}
