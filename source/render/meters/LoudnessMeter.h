#pragma once

#include "GatedLoudness.h"
#include "analysis/LoudnessFigures.h"

#include <ebur128.h>

#include <array>
#include <cstddef>
#include <memory>

// Integrated loudness (ITU-R BS.1770-4, gated as EBU R128 has it) of a stereo signal and of its
// mono fold, measured by libebur128's K-weighting on the blocks it is fed. The true peak is
// TruePeakMeter's, and stays empty here.
//
// The filter runs on mid and side, each counted on both channels, and gives the energy of every
// 100 ms: left's and right's energies add up to mid's and side's, so a stereo block is mid's
// and side's together and a block of the fold mid's alone. Two filters instead of three (left,
// right and the fold), and each sample summed once instead of in each of the four blocks that
// overlap it; the gate is then applied to the blocks as libebur128 applies it.
class LoudnessMeter
{
public:
    using Figures = LoudnessFigures;

    LoudnessMeter();
    ~LoudnessMeter();

    // Starts afresh. False when the library cannot measure at this rate; the figures then stay
    // empty.
    bool prepare (double sampleRate);

    // Non-finite samples count as silence, as in the analysis beside it.
    void add (const float* left, const float* right, int numFrames);

    Figures figures() const;

private:
    struct Release
    {
        void operator() (ebur128_state* state) const noexcept;
    };
    using State = std::unique_ptr<ebur128_state, Release>;

    void endHop();

    State mid, side;
    // A hop is libebur128's 100 ms in frames. Where its window of 100 ms is a frame shorter
    // (rates whose tenth rounds up), each block's energy is read as libebur128's 400 ms instead.
    std::size_t hopFrames = 0, inHop = 0;
    bool windowIsHop = true;
    std::size_t hops = 0;
    static constexpr std::size_t hopsPerBlock = 4;
    std::array<double, hopsPerBlock> midHops {}, sideHops {};
    GatedLoudness stereo, fold;

    static constexpr std::size_t chunk = 1024;
    std::array<float, chunk> midChunk {}, sideChunk {};
};
