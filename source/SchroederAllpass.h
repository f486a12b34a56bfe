#pragma once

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

    float process (float input) noexcept
    {
        const float output = line[index] - gain * input;
        line[index] = input + gain * output;
        if (++index == line.size())
            index = 0;
        return output;
    }

    // The same for a run of samples, in place. Within one pass round the line no sample
    // reads what another wrote, so the passes run as plain array arithmetic.
    void process (float* samples, int numSamples) noexcept;

    // Forgets the delay line if it holds infinity or NaN (an overflow would circulate for good).
    void clearIfNotFinite() noexcept;

    int length() const noexcept { return static_cast<int> (line.size()); }

private:
    std::vector<float> line;
    std::size_t index = 0;
    float gain = 0.6f;
};
