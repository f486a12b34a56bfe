/*
 * Copies the durations past the warm-up, sorts the copy and reads the percentiles from it by rank.
 */
#include "CallbackTimes.h"

#include <algorithm>
#include <cmath>

CallbackTimes::Summary CallbackTimes::summarise (std::size_t warmUp) const
{
    if (durations.size() <= warmUp)
        return {};
    std::vector<double> sorted (durations.begin() + static_cast<std::ptrdiff_t> (warmUp), durations.end());
    std::sort (sorted.begin(), sorted.end());
    const auto at = [&sorted] (double fraction) {
        // Ranks count from one: 0.5 of five durations is 2.5, rounded up to rank 3, index 2.
        const auto index = static_cast<std::size_t> (std::ceil (fraction * static_cast<double> (sorted.size()))) - 1;
        return sorted[std::min (index, sorted.size() - 1)];
    };
    return { at (0.5), at (0.995), sorted.back() };
}
