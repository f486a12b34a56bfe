#pragma once

#include "dsp/InstructionSet.h"

#include <cstddef>
#include <vector>

// The host's bypass switch. Bypassed, the plug-in plays its dry input delayed by the latency it
// reports, so that the host's latency compensation still lines everything up; the processing
// keeps running meanwhile, so that its output is in step whenever the bypass ends. Each switch
// fades between the two over a few milliseconds instead of jumping.
class HostBypass
{
public:
    // Room for a delay of up to maxDelay samples behind blocks of up to maxBlock samples.
    void prepare (int maxDelay, int maxBlock, int fadeSamples);
    bool isPrepared() const noexcept { return ! left.empty(); }

    // The longest block that capture() and blend() take.
    int maxBlock() const noexcept { return blockCapacity; }

    // Keeps a block of dry input, before the processing overwrites it; a sample that is not
    // finite is kept as silence, as the processing takes it.
    void capture (const float* inputLeft, const float* inputRight, int numSamples) noexcept;

    // The processed version of the block just captured, in place: faded towards the dry input
    // delayed by `delay` samples while `bypassed`, back towards the processed signal otherwise.
    void blend (float* outputLeft, float* outputRight, int numSamples, int delay, bool bypassed) noexcept;

private:
    float dryLeft (size_t at) const noexcept { return left[at % left.size()]; }
    float dryRight (size_t at) const noexcept { return right[at % right.size()]; }

    std::vector<float> left, right; // ring of the dry input
    size_t blockStart = 0;          // where the last captured block begins in the ring
    size_t writePosition = 0;       // where the next one will
    int blockCapacity = 0, maxDelaySamples = 0;
    int fadeLength = 1;
    int fade = 0;                                           // from 0 (processed only) to fadeLength (dry only)
    InstructionSet instructions = InstructionSet::baseline; // chosen at prepare
};
