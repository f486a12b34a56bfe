#pragma once

#include <cstddef>
#include <vector>

// The durations of a run of host callbacks, and how they spread: a chain whose work is even
// has a worst callback close to its median, one that does a block's work at once does not.
class CallbackTimes
{
public:
    struct Summary
    {
        double median = 0.0, percentile995 = 0.0, worst = 0.0;
        // The 99.5th percentile over the median: the slow tail without the machine's rare hiccups.
        double spread() const { return median > 0.0 ? percentile995 / median : 0.0; }
    };

    void reserve (std::size_t callbacks) { durations.reserve (callbacks); }
    void add (double duration) { durations.push_back (duration); }
    std::size_t size() const { return durations.size(); }

    // Over every callback after the first `warmUp`, which are left out.
    Summary summarise (std::size_t warmUp = 0) const;

private:
    std::vector<double> durations;
};
