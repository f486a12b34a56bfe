#pragma once

#include "dsp/StereoAnalysis.h"

#include <string>
#include <vector>

// Whether a file holds up in mono: it fails when the whole-file correlation of the signal, or
// of a band that is not silent, is below a limit, or when it has a stretch out of phase; a
// silent file is neither. Each failure comes with a reason that names the band and the figure
// or the time.
class MonoVerdict
{
public:
    enum class Outcome
    {
        pass,
        fail,
        silent
    };

    static constexpr double defaultCorrelationLimit = -0.2;

    static MonoVerdict of (const StereoAnalysis::Figures& figures, double correlationLimit = defaultCorrelationLimit);

    // "pass", "fail" or "silent".
    static const char* name (Outcome outcome) noexcept;
    const char* name() const noexcept { return name (outcome); }

    Outcome outcome = Outcome::silent;
    std::vector<std::string> reasons;
};
