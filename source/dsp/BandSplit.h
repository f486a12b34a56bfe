#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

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

    inline constexpr int numCrossovers = numBands - 1;
    using Crossovers = std::array<float, numCrossovers>;

    // Neighbouring crossovers stay at least this factor apart.
    inline constexpr float minimumSpacing = 1.5f;

    // Each crossover raised, where needed, to the spacing above the one below it.
    inline Crossovers spacedCrossovers (const Crossovers& set) noexcept
    {
        Crossovers spaced = set;
        for (size_t k = 1; k < spaced.size(); ++k)
            spaced[k] = std::max (set[k], minimumSpacing * spaced[k - 1]);
        return spaced;
    }

    // The crossovers the filters use: spaced, and the top one never above 45 % of the sample
    // rate; that clamp wins over the spacing.
    inline Crossovers effectiveCrossovers (const Crossovers& set, double sampleRate) noexcept
    {
        auto effective = spacedCrossovers (set);
        auto& top = effective.back();
        top = std::min (top, static_cast<float> (0.45 * sampleRate));
        return effective;
    }
}
