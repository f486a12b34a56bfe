#include "ShortTermCorrelation.h"

#include <algorithm>
#include <cmath>

std::size_t ShortTermCorrelation::windowsIn (std::size_t steps) noexcept
{
    // Tested before subtracting, since the unsigned difference would wrap: 10 steps give 7
    // windows, 3 give none.
    return steps >= stepsPerWindow ? steps - stepsPerWindow + 1 : 0;
}

std::vector<MidSideSums> ShortTermCorrelation::windowSums (const std::vector<MidSideSums>& steps)
{
    // Each window added up afresh from its own steps rather than by a running sum, which would
    // carry its rounding along the whole signal.
    // A window over a gap (a step that holds nothing) is left empty: it would measure less than
    // a window's length.
    std::vector<MidSideSums> windows (windowsIn (steps.size()));
    for (std::size_t k = 0; k < windows.size(); ++k)
    {
        const auto first = steps.begin() + static_cast<std::ptrdiff_t> (k), last = first + stepsPerWindow;
        if (std::any_of (first, last, [] (const MidSideSums& step) { return step.frames == 0; }))
            continue;
        for (auto step = first; step != last; ++step)
            windows[k] += *step;
    }
    return windows;
}

ShortTermCorrelation::Result ShortTermCorrelation::measure (const std::vector<MidSideSums>& steps, const Settings& settings)
{
    const auto windows = windowSums (steps);
    double loudest = 0.0;
    for (const auto& window : windows)
        loudest = std::max (loudest, window.energy());

    Result result;
    result.series.resize (windows.size());
    std::vector<double> values;
    values.reserve (windows.size());
    for (std::size_t k = 0; k < windows.size(); ++k)
    {
        const auto& window = windows[k];
        if (window.frames == 0)
            continue;
        const double energy = window.energy();
        // Energy counts both channels: twice the mean square of one.
        const bool silent = energy < silentBelowLoudest * loudest
                            || energy < 2.0 * silentMeanSquare * static_cast<double> (window.frames);
        if (silent)
            continue;
        if (const auto correlation = window.correlation())
        {
            result.series[k] = *correlation;
            values.push_back (*correlation);
        }
    }

    if (! values.empty())
    {
        result.lowest = *std::min_element (values.begin(), values.end());
        result.fifthPercentile = fifthPercentileOf (values);
    }
    result.stretches = stretchesIn (result.series, settings);
    return result;
}

double ShortTermCorrelation::fifthPercentileOf (std::vector<double>& values) noexcept
{
    // Fifty values give 2.5, rounded up to rank 3, the third smallest; up to twenty values give
    // the smallest. The rank counts from 1, hence the subtraction below.
    const auto rank = static_cast<std::size_t> (std::ceil (0.05 * static_cast<double> (values.size())));
    const auto at = values.begin() + static_cast<std::ptrdiff_t> (std::max<std::size_t> (rank, 1) - 1);
    std::nth_element (values.begin(), at, values.end());
    return *at;
}

std::vector<ShortTermCorrelation::Stretch> ShortTermCorrelation::stretchesIn (const std::vector<std::optional<double>>& series,
                                                                              const Settings& settings)
{
    // A silent or undefined window ends a stretch: silence is not out of phase.
    auto below = [&] (std::size_t k) {
        return series[k].has_value() && *series[k] < settings.outOfPhaseBelow;
    };
    std::vector<Stretch> stretches;
    for (std::size_t k = 0; k < series.size();)
    {
        if (! below (k))
        {
            ++k;
            continue;
        }
        Stretch stretch { static_cast<int> (k), 0, 1.0 };
        for (; k < series.size() && below (k); ++k)
            stretch.lowest = std::min (stretch.lowest, *series[k]);
        // k is now one past the last window below the threshold, and that window reaches four
        // steps on. Windows 2 to 8 leave k at 9 and end at step 12, ten steps from step 2.
        stretch.endStep = static_cast<int> (k) - 1 + stepsPerWindow;
        // A single window already covers four steps, so a shorter minimum has no further effect.
        if (stretch.endStep - stretch.firstStep >= std::max (settings.outOfPhaseSteps, stepsPerWindow))
            stretches.push_back (stretch);
    }
    return stretches;
}
