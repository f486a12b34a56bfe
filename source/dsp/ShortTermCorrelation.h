#pragma once

#include "MidSideSums.h"

#include <optional>
#include <vector>

// The correlation of a signal in windows of four steps (400 ms) started every step (100 ms),
// built from its step sums, with its lowest value, its 5th percentile and the stretches where
// it stays below a threshold.
//
// Only whole windows are measured: the windows that would run past the end are left out, and
// so is a window over a step that holds nothing (a gap in a history of playback), so every value
// covers the same length of signal; the signal's last part shorter than a step is
// in the whole-signal figures alone, and a signal shorter than a window has no windows.
class ShortTermCorrelation
{
public:
    static constexpr int stepsPerWindow = 4;
    // A window whose energy is more than 60 dB below the signal's loudest window is silent.
    static constexpr double silentBelowLoudest = 1e-6;
    // And so is one whose mean square is below -150 dBFS, whatever the loudest window holds.
    static constexpr double silentMeanSquare = 1e-15;

    struct Settings
    {
        double outOfPhaseBelow = -0.5;
        int outOfPhaseSteps = 10; // the shortest stretch reported, in steps
    };

    // A run of windows all below the threshold, as the signal they cover: from the start of
    // step `firstStep` to the start of step `endStep`.
    struct Stretch
    {
        int firstStep = 0, endStep = 0;
        double lowest = 0.0;
    };

    struct Result
    {
        // One value per window, window k starting at step k; empty where the window is silent
        // or its correlation undefined (a channel silent).
        std::vector<std::optional<double>> series;
        std::optional<double> lowest, fifthPercentile;
        std::vector<Stretch> stretches;
    };

    static Result measure (const std::vector<MidSideSums>& steps, const Settings& settings);

    // The number of windows over that many whole steps; a silent signal's series has as many
    // entries, all empty.
    static std::size_t windowsIn (std::size_t steps) noexcept;
    // The value below which 5 % of the values lie, by nearest rank; `values` is reordered.
    static double fifthPercentileOf (std::vector<double>& values) noexcept;

private:
    static std::vector<MidSideSums> windowSums (const std::vector<MidSideSums>& steps);
    static std::vector<Stretch> stretchesIn (const std::vector<std::optional<double>>& series, const Settings& settings);
};
