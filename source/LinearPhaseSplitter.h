#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// Four-band linear-phase crossover by overlap-save FFT convolution, one block of N samples at a time.
struct LinearPhaseSplitter
{
    int size = 0;
    int pos = 0;

    void clear() noexcept { pos = 0; }
};
