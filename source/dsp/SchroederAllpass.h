#pragma once

#include "InstructionSet.h"

#include <cstddef>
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
    // Looks only at the samples written since the last look: the rest were finite then.
    void clearIfNotFinite() noexcept;

    int length() const noexcept { return static_cast<int> (line.size()); }

private:
    std::vector<float> line;
    std::size_t index = 0;
    std::size_t writtenSinceCheck = 0; // the whole line, as far as anyone has looked
    static constexpr float gain = 0.6f;
    InstructionSet instructions = InstructionSet::baseline; // chosen at prepare
};
