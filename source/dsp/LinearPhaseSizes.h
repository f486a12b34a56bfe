#pragma once

#include <array>

// The linear-phase split's sizes, in one place for the signal chain and for the build-time
// tool that measures FFT plans for them.
//
// The band kernels have N + 1 taps (N the block length) and are designed on a grid of 2 N
// frequencies. The signal is filtered half a block (a hop) at a time: each kernel is cut into
// two partitions of a hop and its last tap, and every partition is applied on a window of N
// points (two hops), whose transform is taken as two transforms of a hop. A hop to collect, a
// hop for the kernels' centre and a hop to compute in make the latency 1.5 N.
struct LinearPhaseSizes
{
    static constexpr std::array<int, 3> blockLengths { 4096, 8192, 16384 };

    static constexpr int blockLengthForRate (double sampleRate) noexcept
    {
        return sampleRate > 100000.0 ? blockLengths[2] : sampleRate > 50000.0 ? blockLengths[1]
                                                                              : blockLengths[0];
    }

    static constexpr int hop (int blockLength) noexcept { return blockLength / 2; }
    static constexpr int windowPoints (int blockLength) noexcept { return 2 * hop (blockLength); }
    static constexpr int transformPoints (int blockLength) noexcept { return hop (blockLength); }
    static constexpr int designPoints (int blockLength) noexcept { return 2 * blockLength; }
    static constexpr int latency (int blockLength) noexcept { return blockLength + hop (blockLength); }
};
