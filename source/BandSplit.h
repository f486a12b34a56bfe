#pragma once

#include <algorithm>
#include <array>

// What both band splitters share: the three signals they cut, the four bands they cut them
// into, and the rule that keeps the crossovers apart and below the Nyquist frequency.
namespace BandSplit
{
    inline constexpr int numSignals = 3;
    inline constexpr int numBands = 4;

    // Signal order is also the filter channel order.
    enum Signal
    {
        mid,
        side,
        synth
    };

    using Inputs = std::array<float, numSignals>;
    using Bands = std::array<std::array<float, numBands>, numSignals>; // [signal][band]
    using Crossovers = std::array<float, 3>;

    // Each crossover sits at least a factor 1.5 above the one below; the top one never
    // goes above 45 % of the sample rate, and that clamp wins over the spacing.
    inline Crossovers effectiveCrossovers (float x1, float x2, float x3, double sampleRate) noexcept
    {
        const float f1 = x1;
        const float f2 = std::max (x2, 1.5f * f1);
        const float f3 = std::min (std::max (x3, 1.5f * f2), static_cast<float> (0.45 * sampleRate));
        return { f1, f2, f3 };
    }
}
