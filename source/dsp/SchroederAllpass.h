#pragma once

#include "InstructionSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One stage of the stereoize diffuser: a Schroeder all-pass smears the signal in time
// without colouring its spectrum, so the synthetic side decorrelates from the mid.
class SchroederAllpass
{
public:
    // Delay length in samples for a delay in milliseconds; very short lines get 4 samples.
    static int lengthFor (double milliseconds, double sampleRate) noexcept;

    void prepare (int lengthSamples);

    // Empties the line, keeping its length.
    void reset() noexcept;

    // A run of samples, in place. Within one pass round the line no sample reads what
    // another wrote, so the passes run as plain array arithmetic.
    void process (float* samples, int numSamples) noexcept;

    // Forgets the delay line if it holds infinity or NaN (an overflow would circulate for good).
    // Looks only at what process() noted of the samples written since the last look.
    void clearIfNotFinite() noexcept;

    int length() const noexcept { return static_cast<int> (line.size()); }

private:
    std::vector<float> line;
    std::size_t index = 0;
    std::uint32_t notFiniteWritten = 0; // non-zero once a sample written since the last look was not finite
    static constexpr float gain = 0.6f;
    InstructionSet instructions = InstructionSet::baseline; // chosen at prepare
};
