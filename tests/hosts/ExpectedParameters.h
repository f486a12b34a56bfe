/*
 * Holds a constant table of plain strings, one row per parameter, to compare with what a host
 * reports.
 */
#pragma once

#include <array>

// What every host must show: the 21 parameters in order, with their default value texts and units.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // Text and not a number, so the decimals matter: Output has 0.0 where Rotate has 0.
    const char* defaultText;
    const char* unit;
};

// The size is fixed at 21: an extra row does not compile, while a missing one would leave a last
// entry of null pointers.
inline constexpr std::array<ExpectedParameter, 21> expectedParameters { {
    { "bypass", "Bypass", "Off", "" },
    { "w1", "Low", "100", "%" },
    { "w2", "Low Mid", "100", "%" },
    { "w3", "High Mid", "100", "%" },
    { "w4", "High", "100", "%" },
    { "x1", "Cross 1", "120", "Hz" },
    { "x2", "Cross 2", "1000", "Hz" },
    { "x3", "Cross 3", "6000", "Hz" },
    { "stereoize", "Stereoize", "0", "%" },
    { "rotate", "Rotate", "0", "deg" },
    { "mix1", "Low Mix", "100", "%" },
    { "mix2", "Low Mid Mix", "100", "%" },
    { "mix3", "High Mid Mix", "100", "%" },
    { "mix4", "High Mix", "100", "%" },
    { "byp1", "Low Bypass", "Off", "" },
    { "byp2", "Low Mid Bypass", "Off", "" },
    { "byp3", "High Mid Bypass", "Off", "" },
    { "byp4", "High Bypass", "Off", "" },
    { "out", "Output", "0.0", "dB" },
    { "phase", "Phase", "Linear", "" },
    { "mono", "Mono Check", "Off", "" },
} };
