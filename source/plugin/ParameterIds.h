/*
 * Gives the parameters their string IDs as compile-time constants, with the per-band and
 * per-crossover ones in arrays sized by BandSplit so that code can pick an ID by index.
 */
#pragma once

#include "dsp/BandSplit.h"

#include <array>

// Every parameter is named by one of these IDs, here and nowhere else.
namespace ParameterIds
{
    using PerBand = std::array<const char*, BandSplit::numBands>;

    inline constexpr const char* bypass = "bypass";
    // The strings count from one and the array from zero: width[0] is "w1".
    inline constexpr PerBand width { "w1", "w2", "w3", "w4" };
    inline constexpr std::array<const char*, BandSplit::numCrossovers> crossover { "x1", "x2", "x3" };
    inline constexpr const char* stereoize = "stereoize";
    inline constexpr const char* rotate = "rotate";
    inline constexpr PerBand mix { "mix1", "mix2", "mix3", "mix4" };
    inline constexpr PerBand bandBypass { "byp1", "byp2", "byp3", "byp4" };
    inline constexpr const char* output = "out";
    inline constexpr const char* phase = "phase";
    inline constexpr const char* mono = "mono";

    inline constexpr int versionHint = 1;
}
