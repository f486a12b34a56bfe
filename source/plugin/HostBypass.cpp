/*
 * Keeps recent dry input in a ring and crossfades the processed block with a delayed copy of it.
 * After prepare() has sized the ring, each block needs capture() before blend(), which reads back
 * from the start position capture() recorded. The fade counter carries over between blocks, so one
 * fade may span several.
 */
#include "HostBypass.h"

#include "dsp/FiniteSamples.h"

#include <algorithm>

void HostBypass::prepare (int maxDelay, int maxBlock, int fadeSamples)
{
    maxDelaySamples = std::max (maxDelay, 0);
    blockCapacity = std::max (maxBlock, 1);
    // A delay of 100 with blocks of 512 gives 612 entries. The floor of one on the block length
    // keeps the ring from being empty, which the modulo in dryLeft() needs.
    const auto ringLength = static_cast<size_t> (maxDelaySamples + blockCapacity);
    left.assign (ringLength, 0.0f);
    right.assign (ringLength, 0.0f);
    blockStart = writePosition = 0;
    fadeLength = std::max (fadeSamples, 1);
    fade = 0;
    instructions = InstructionSets::chosen();
}

void HostBypass::capture (const float* inputLeft, const float* inputRight, int numSamples) noexcept
{
    blockStart = writePosition;
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        // In at most two stretches, the second from the start of the ring, each a plain loop.
        for (size_t done = 0; done < static_cast<size_t> (numSamples);)
        {
            // With 612 entries and writePosition at 500, a block of 200 splits into 112 samples,
            // then 88 from index 0.
            const size_t length = std::min (static_cast<size_t> (numSamples) - done, left.size() - writePosition);
            float* __restrict toLeft = left.data() + writePosition;
            float* __restrict toRight = right.data() + writePosition;
            for (size_t i = 0; i < length; ++i)
            {
                toLeft[i] = FiniteSamples::finiteOrSilent (inputLeft[done + i]);
                toRight[i] = FiniteSamples::finiteOrSilent (inputRight[done + i]);
            }
            done += length;
            writePosition += length;
            if (writePosition == left.size())
                writePosition = 0;
        }
    });
}

void HostBypass::blend (float* outputLeft, float* outputRight, int numSamples, int delay, bool bypassed) noexcept
{
    if (fade == 0 && ! bypassed)
        return;

    // The ring holds the delay behind the block, and the block: reading back `delay` samples
    // from any sample of the block never reaches what this block has overwritten.
    const size_t from = blockStart + left.size() - static_cast<size_t> (std::clamp (delay, 0, maxDelaySamples));
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        // Steps from wherever the counter stands, so a switch reversed mid-fade turns back without
        // a jump.
        fade = bypassed ? std::min (fade + 1, fadeLength) : std::max (fade - 1, 0);
        // Copied outright, because the blend below would round and would carry a NaN from the
        // processed signal into the dry output.
        if (fade == fadeLength)
        {
            outputLeft[i] = dryLeft (from + i);
            outputRight[i] = dryRight (from + i);
            continue;
        }
        const float dryAmount = static_cast<float> (fade) / static_cast<float> (fadeLength);
        outputLeft[i] += dryAmount * (dryLeft (from + i) - outputLeft[i]);
        outputRight[i] += dryAmount * (dryRight (from + i) - outputRight[i]);
    }
}
