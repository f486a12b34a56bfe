/*
 * Runs a block in place through a feedback delay loop kept in a circular buffer. The buffer must
 * first be sized by prepare, and index marks its oldest sample, which is read and then
 * overwritten. process counts the samples it writes, and clearIfNotFinite inspects just those and
 * zeroes the count.
 */
#include "SchroederAllpass.h"

#include "FiniteSamples.h"

#include <algorithm>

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
    writtenSinceCheck = 0;
    instructions = InstructionSets::chosen();
}

void SchroederAllpass::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    index = 0;
    writtenSinceCheck = 0;
}

void SchroederAllpass::process (float* samples, int numSamples) noexcept
{
    if (line.empty())
        return; // not prepared: there is no line to run round
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        auto remaining = static_cast<std::size_t> (numSamples);
        // Capped at one full line, as older writes have been overwritten: 128 samples into a line
        // of 102 leave 102 to check.
        writtenSinceCheck = std::min (writtenSinceCheck + remaining, line.size());
        while (remaining > 0)
        {
            const std::size_t run = std::min (remaining, line.size() - index);
            float* const delayed = line.data() + index;
            for (std::size_t i = 0; i < run; ++i)
            {
                const float input = samples[i];
                // An impulse of 1 into an empty line gives -0.6 and stores 0.64, which comes out
                // one round later.
                const float output = delayed[i] - gain * input;
                delayed[i] = input + gain * output;
                samples[i] = output;
            }
            samples += run;
            remaining -= run;
            index += run;
            if (index == line.size())
                index = 0;
        }
    });
}

void SchroederAllpass::clearIfNotFinite() noexcept
{
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        // The samples written last end just before the write position, and may wrap round.
        const std::size_t count = writtenSinceCheck;
        writtenSinceCheck = 0;
        // With index 3 and count 10 in a line of 102, slots 0 to 2 are checked, then 95 to 101.
        const std::size_t unwrapped = std::min (count, index);
        const bool finite = FiniteSamples::all (line.data() + index - unwrapped, unwrapped)
                            && FiniteSamples::all (line.data() + line.size() - (count - unwrapped), count - unwrapped);
        if (! finite)
            std::fill (line.begin(), line.end(), 0.0f);
    });
}
