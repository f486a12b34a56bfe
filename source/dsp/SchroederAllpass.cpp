#include "SchroederAllpass.h"

#include "FiniteSamples.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

int SchroederAllpass::lengthFor (double milliseconds, double sampleRate) noexcept
{
    const auto samples = static_cast<int> (milliseconds * sampleRate * 0.001);
    // Truncation can give 0 for a tiny delay, and a line of no samples would make process do
    // nothing. 2.13 ms at 48 kHz is 102.24, so 102.
    return samples < 5 ? 4 : samples;
}

void SchroederAllpass::prepare (int lengthSamples)
{
    line.assign (static_cast<size_t> (lengthSamples), 0.0f);
    index = 0;
    notFiniteWritten = 0;
    instructions = InstructionSets::chosen();
}

void SchroederAllpass::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    index = 0;
    notFiniteWritten = 0;
}

void SchroederAllpass::process (float* samples, int numSamples) noexcept
{
    if (line.empty())
        return; // not prepared: there is no line to run round
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        auto remaining = static_cast<std::size_t> (numSamples);
        // The check rides along with the writes: a pass of its own over the line afterwards
        // would read every sample again.
        std::uint32_t notFinite = notFiniteWritten;
        while (remaining > 0)
        {
            const std::size_t run = std::min (remaining, line.size() - index);
            float* const delayed = line.data() + index;
            for (std::size_t i = 0; i < run; ++i)
            {
                const float input = samples[i];
                const float output = delayed[i] - gain * input;
                const float written = input + gain * output;
                delayed[i] = written;
                samples[i] = output;
                std::uint32_t bits;
                std::memcpy (&bits, &written, sizeof bits);
                notFinite |= FiniteSamples::isFiniteBits (bits) ? 0u : 1u;
            }
            samples += run;
            remaining -= run;
            index += run;
            if (index == line.size())
                index = 0;
        }
        notFiniteWritten = notFinite;
    });
}

void SchroederAllpass::clearIfNotFinite() noexcept
{
    // Every sample of the line is read before it is written again, so a value that is not
    // finite circulates once written: the writes since the last look tell about the whole line.
    if (notFiniteWritten != 0)
        std::fill (line.begin(), line.end(), 0.0f);
    notFiniteWritten = 0;
}
