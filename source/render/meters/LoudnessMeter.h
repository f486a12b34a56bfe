#pragma once

#include "analysis/LoudnessFigures.h"

#include <ebur128.h>

#include <array>
#include <cstddef>
#include <memory>

// Integrated loudness (ITU-R BS.1770-4, gated as EBU R128 has it) of a stereo signal and of its
// mono fold, measured by libebur128 on the blocks it is fed. The true peak is TruePeakMeter's,
// and stays empty here.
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
    // The stereo signal, and its mid alone counted on both channels.
    State stereo, mono;

    static constexpr std::size_t chunk = 1024;
    std::array<float, 2 * chunk> interleaved {};
    std::array<float, chunk> mid {};
};
