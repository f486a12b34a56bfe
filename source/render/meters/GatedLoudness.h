#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// The gate of ITU-R BS.1770-4 over the mean-square energies of a signal's 400 ms blocks (75 %
// overlap, channel weights applied): blocks below -70 LUFS are left out, then those more than
// 10 LU below the mean of the rest. The same gate libebur128 applies to its own blocks, in the
// same arithmetic, for blocks whose energies its filter measured.
class GatedLoudness
{
public:
    void clear() noexcept { blocks.clear(); }
    void add (double blockEnergy);

    // Empty when no block passes the absolute gate.
    std::optional<double> lufs() const;

    static double loudnessOf (double energy);
    static double energyOf (double lufs);

private:
    std::vector<double> blocks; // those above the absolute gate, in order
};
