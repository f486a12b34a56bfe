#pragma once

#include "MidSideSums.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A stream's mid and side sums in consecutive steps of a tenth of a second, kept for the whole
// stream: the short-term windows are built from them once the stream is complete, when the
// loudest window is known.
class StepSums
{
public:
    static constexpr int stepsPerSecond = 10;

    // Forgets the stream; `expectedFrames` (0 when unknown) reserves room for its steps.
    void start (double sampleRate, std::int64_t expectedFrames = 0);

    // The next `count` samples, read every `stride` floats.
    void add (const float* mid, const float* side, std::size_t stride, std::size_t count);

    // The next `count` frames of four streams at the same place, interleaved four floats a
    // frame, as each one's add() with a stride of four would take them.
    static void addInterleaved (const std::array<StepSums*, MidSideSums::interleaved>& streams, const float* mid, const float* side,
                                std::size_t count);

    // The whole steps so far: step k starts at the sample nearest k tenths of a second.
    const std::vector<MidSideSums>& steps() const noexcept { return complete; }
    // The stream from its first sample to its last, the step under way included.
    MidSideSums total() const noexcept;

    // Where step k starts, in samples.
    static std::int64_t stepStart (std::int64_t step, double sampleRate) noexcept;

private:
    std::int64_t nextStepEnd() const noexcept;

    double rate = 0.0;
    std::vector<MidSideSums> complete;
    MidSideSums current;
    std::int64_t position = 0, currentEnd = 0;
};
