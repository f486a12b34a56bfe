/*
 * Holds the string IDs under which the processor looks up its parameters, with the per-band and
 * per-crossover ones in arrays so that loops can index them by band or split point.
 */
#pragma once

#include <array>

// Every parameter is named by one of these IDs, here and nowhere else.
namespace ParameterIds
{
    inline constexpr const char* bypass = "bypass";
    inline constexpr std::array<const char*, 4> width { "w1", "w2", "w3", "w4" };
    inline constexpr std::array<const char*, 3> crossover { "x1", "x2", "x3" };
    inline constexpr const char* stereoize = "stereoize";
    inline constexpr const char* rotate = "rotate";
    inline constexpr std::array<const char*, 4> mix { "mix1", "mix2", "mix3", "mix4" };
    inline constexpr std::array<const char*, 4> bandBypass { "byp1", "byp2", "byp3", "byp4" };
    inline constexpr const char* output = "out";
    inline constexpr const char* phase = "phase";
    inline constexpr const char* mono = "mono";

    // Goes into the juce::ParameterID of each parameter the processor's layout creates.
    inline constexpr int versionHint = 1;
    inline constexpr int numBands = 4;
}
