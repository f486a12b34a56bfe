#pragma once

#include "InstructionSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The true peak of one channel after ITU-R BS.1770-4: the signal interpolated between its
// samples by a polyphase FIR (a Hann-windowed sinc cut off at the original Nyquist, 49 taps at
// the raised rate), and the largest magnitude of the interpolated points and of the samples
// themselves. The design and the choice of oversampling by rate are libebur128's, so that the
// renderer's figures stay what they were when it measured them: four points per sample period
// below 96 kHz, two below 192 kHz, the samples alone from there on. At 96 kHz four points, on a
// filter with half the taps per point, would read white noise a decibel lower.
//
// Fed block by block; the filter's history carries over from one block to the next, so the
// figure does not depend on how the stream is cut. The stream is taken to begin after silence;
// the points of its last 6 sample periods (12 at two points a period) are not measured, for they
// would need samples after the end, and libebur128 leaves them out as well.
class TruePeakOversampler
{
public:
    // Starts afresh for the rate, and picks the instructions to run on (InstructionSets::chosen()).
    // The only call that allocates.
    void prepare (double sampleRate);

    // Infinity and NaN count as silence. Does nothing before prepare.
    void add (const float* samples, int count) noexcept;

    // The largest magnitude so far (linear); 0 for silence.
    float peak() const noexcept;

private:
    // Enough taps for the interpolating phases at either rate: three of 12 taps, or one of 24.
    static constexpr std::size_t maxTaps = 36;
    // Small enough for a chunk to stay in the first-level cache while every phase reads it.
    static constexpr std::size_t chunk = 1024;

    int pointsPerPeriod = 1;
    std::size_t history = 0; // samples kept from one chunk to the next: a point's span less the newest sample
    // Per interpolating phase, its taps from the newest sample of its span to the oldest.
    std::array<float, maxTaps> coefficients {};
    // The kept history, then the chunk being measured.
    std::vector<float> line;
    // The largest magnitude as the bits of a non-negative float, which order as the floats do:
    // an integer maximum vectorises where a float one, which must respect NaN, would not.
    std::uint32_t largest = 0;
    InstructionSet instructions = InstructionSet::baseline;
};
