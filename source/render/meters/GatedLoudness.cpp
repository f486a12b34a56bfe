/*
 * Keeps the energies that reach the absolute gate and, when asked for lufs(), goes through them
 * twice: first for the mean that sets the relative gate, then for the mean of the blocks that
 * reach it.
 */
#include "GatedLoudness.h"

#include <cmath>

namespace
{
    // -70 LUFS as an energy, and the relative gate of -10 LU as a factor, as libebur128 has them.
    const double absoluteGate = std::pow (10.0, (-70.0 + 0.691) / 10.0);
    const double relativeGateFactor = std::pow (10.0, -10.0 / 10.0);
}

double GatedLoudness::loudnessOf (double energy) { return 10.0 * (std::log (energy) / std::log (10.0)) - 0.691; }

// Silence arrives as minus infinity and becomes an energy of 0, which can be summed; NaN and plus
// infinity become 0 as well.
double GatedLoudness::energyOf (double lufs) { return std::isfinite (lufs) ? std::pow (10.0, (lufs + 0.691) / 10.0) : 0.0; }

void GatedLoudness::add (double blockEnergy)
{
    // A NaN energy fails this comparison, so it cannot spoil the sums.
    if (blockEnergy >= absoluteGate)
        blocks.push_back (blockEnergy);
}

std::optional<double> GatedLoudness::lufs() const
{
    if (blocks.empty())
        return std::nullopt;
    double relativeGate = 0.0;
    for (const double block : blocks)
        relativeGate += block;
    // Blocks of 1.0 and 0.01 have a mean of 0.505 and so a gate of 0.0505: the second is left out.
    relativeGate = relativeGate / static_cast<double> (blocks.size()) * relativeGateFactor;

    double gated = 0.0;
    std::size_t passed = 0;
    for (const double block : blocks)
        if (block >= relativeGate)
        {
            gated += block;
            ++passed;
        }
    if (passed == 0)
        return std::nullopt;
    const double lufs = loudnessOf (gated / static_cast<double> (passed));
    return std::isfinite (lufs) ? std::optional<double> (lufs) : std::nullopt;
}
