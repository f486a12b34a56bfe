/*
 * Turns delay times into line lengths and gives the all-pass a zeroed line.
 */
#include "SchroederAllpass.h"

int SchroederAllpass::lengthFor (double milliseconds, double sampleRate) noexcept
{
    // Truncates: 2.13 ms at 48000 Hz is 102.24, so 102 samples.
    const auto samples = static_cast<int> (milliseconds * sampleRate * 0.001);
    return samples < 5 ? 4 : samples;
}

void SchroederAllpass::prepare (int lengthSamples)
{
    line.assign (static_cast<size_t> (lengthSamples), 0.0f);
    index = 0;
}
