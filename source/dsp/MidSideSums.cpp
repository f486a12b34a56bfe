/*
 * Accumulates the energies of mid and side and their cross product, then derives stereo width
 * figures from those three totals alone. The two adding functions and operator+= only ever add to
 * the totals, so the figures can be read at any point between runs. Figures that would divide by
 * nothing come back empty instead.
 */
#include "MidSideSums.h"

#include "InstructionSet.h"

#include <algorithm>
#include <cmath>

void MidSideSums::add (const float* mid, const float* side, std::size_t stride, std::size_t count) noexcept
{
    double mm = midMid, ss = sideSide, ms = midSide;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Widened before multiplying: the product of two floats fits a double exactly, so only the
        // additions round.
        const auto m = static_cast<double> (mid[stride * i]);
        const auto s = static_cast<double> (side[stride * i]);
        mm += m * m;
        ss += s * s;
        ms += m * s;
    }
    midMid = mm;
    sideSide = ss;
    midSide = ms;
    frames += static_cast<std::int64_t> (count);
}

// The four pointers must be valid and distinct: totals are loaded once and written back at the
// end, so with a repeated object the later lane would overwrite the earlier one's sums.
void MidSideSums::addInterleaved (const std::array<MidSideSums*, interleaved>& sums, const float* mid, const float* side,
                                  std::size_t count) noexcept
{
    // Each signal's sums in one lane of a register: as wide as the CPU has them, the same sums
    // in the same order. The sums stay in the compiled copy's own locals throughout.
    InstructionSets::runLoops (InstructionSets::chosen(), [&]() DAREDO_ALWAYS_INLINE {
        double mm[interleaved], ss[interleaved], ms[interleaved];
        for (std::size_t b = 0; b < interleaved; ++b)
        {
            mm[b] = sums[b]->midMid;
            ss[b] = sums[b]->sideSide;
            ms[b] = sums[b]->midSide;
        }
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t b = 0; b < interleaved; ++b)
            {
                // Frame 2 of signal 3 is float 4 * 2 + 3 = 11.
                const auto m = static_cast<double> (mid[interleaved * i + b]);
                const auto s = static_cast<double> (side[interleaved * i + b]);
                mm[b] += m * m;
                ss[b] += s * s;
                ms[b] += m * s;
            }
        for (std::size_t b = 0; b < interleaved; ++b)
        {
            sums[b]->midMid = mm[b];
            sums[b]->sideSide = ss[b];
            sums[b]->midSide = ms[b];
        }
    });
    for (auto* signal : sums)
        signal->frames += static_cast<std::int64_t> (count);
}

// Joining separately summed stretches can round differently from one continuous run.
MidSideSums& MidSideSums::operator+= (const MidSideSums& other) noexcept
{
    midMid += other.midMid;
    sideSide += other.sideSide;
    midSide += other.midSide;
    frames += other.frames;
    return *this;
}

// Rounding can leave a channel that is silent a hair below zero.
double MidSideSums::leftEnergy() const noexcept { return std::max (0.0, midMid + 2.0 * midSide + sideSide); }
double MidSideSums::rightEnergy() const noexcept { return std::max (0.0, midMid - 2.0 * midSide + sideSide); }

std::optional<double> MidSideSums::correlation() const noexcept
{
    const double left = leftEnergy(), right = rightEnergy();
    // Past this test both energies are above zero, so the division below is sound.
    if (left <= silentChannelRatio * right || right <= silentChannelRatio * left)
        return std::nullopt; // also when both are zero
    // With midMid 3, sideSide 1 and midSide 0, both channels hold 4 and the result is 2 / 4 = 0.5.
    // Rounding could otherwise step just past 1.
    return std::clamp ((midMid - sideSide) / std::sqrt (left * right), -1.0, 1.0);
}

std::optional<double> MidSideSums::sideShare() const noexcept
{
    const double total = midMid + sideSide;
    // Written as a negation so that a NaN total also gives no value.
    if (! (total > 0.0))
        return std::nullopt;
    return sideSide / total;
}

std::optional<double> MidSideSums::monoFoldDb() const noexcept
{
    const double total = midMid + sideSide;
    if (! (total > 0.0))
        return std::nullopt;
    // Equal mid and side energy gives 10 log10 (0.5), about -3 dB; with no mid the logarithm is
    // minus infinity and the floor takes over.
    return std::max (10.0 * std::log10 (midMid / total), monoFoldFloorDb);
}
