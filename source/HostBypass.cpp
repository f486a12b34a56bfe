/*
 * Keeps a delayed copy of the input in a ring and crossfades the output to it while bypassed. Each
 * block goes through capture() before blend(), which reads back from where that block began;
 * capturing during normal running too means the past is there when a bypass starts.
 */
#include "HostBypass.h"

#include <algorithm>
#include <cmath>

void HostBypass::prepare (int maxDelay, int maxBlock, int fadeSamples)
{
    // The ring covers the longest delay plus one block, so no block may be longer than maxBlock.
    maxDelaySamples = std::max (maxDelay, 0);
    blockCapacity = std::max (maxBlock, 1);
    const auto ringLength = static_cast<size_t> (maxDelaySamples + blockCapacity);
    left.assign (ringLength, 0.0f);
    right.assign (ringLength, 0.0f);
    blockStart = writePosition = 0;
    fadeLength = std::max (fadeSamples, 1);
    fade = 0;
}

void HostBypass::capture (const float* inputLeft, const float* inputRight, int numSamples) noexcept
{
    auto finiteOrSilent = [] (float x) { return std::isfinite (x) ? x : 0.0f; };
    blockStart = writePosition;
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        left[writePosition] = finiteOrSilent (inputLeft[i]);
        right[writePosition] = finiteOrSilent (inputRight[i]);
        if (++writePosition == left.size())
            writePosition = 0;
    }
}

void HostBypass::blend (float* outputLeft, float* outputRight, int numSamples, int delay, bool bypassed) noexcept
{
    if (fade == 0 && ! bypassed)
        return;

    // The ring holds the delay behind the block, and the block: reading back `delay` samples
    // from any sample of the block never reaches what this block has overwritten.
    const size_t from = blockStart + left.size() - static_cast<size_t> (std::clamp (delay, 0, maxDelaySamples));
    // With a ring of 100 + 64 samples, a block starting at 10 and a delay of 100, from is 74: the
    // slot just after the block, the oldest one kept.
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        fade = bypassed ? std::min (fade + 1, fadeLength) : std::max (fade - 1, 0);
        // Fully bypassed, the dry signal replaces the output rather than being mixed in, so a NaN
        // there cannot carry over.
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
