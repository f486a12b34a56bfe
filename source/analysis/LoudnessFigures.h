#pragma once

#include <optional>

// A signal's loudness (ITU-R BS.1770-4, gated as EBU R128 has it), that of its mono fold, and
// its true peak. Empty where undefined: loudness with every block below the absolute gate
// (silence, a fold that cancels, a signal shorter than a block), a true peak of silence, or a
// figure that was not measured at all.
struct LoudnessFigures
{
    std::optional<double> loudnessLufs, monoLoudnessLufs, truePeakDbtp;
};
