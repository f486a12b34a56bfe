/*
 * Passes samples to the oversampler only after prepare has accepted the rate, and reports a peak
 * that is zero or not finite as empty.
 */
#include "TruePeakMeter.h"

#include <cmath>

bool TruePeakMeter::prepare (double sampleRate)
{
    prepared = sampleRate > 0.0 && std::isfinite (sampleRate);
    if (prepared)
        oversampler.prepare (sampleRate);
    return prepared;
}

void TruePeakMeter::add (const float* samples, int count)
{
    if (prepared)
        oversampler.add (samples, count);
}

std::optional<double> TruePeakMeter::peak() const
{
    const auto value = static_cast<double> (oversampler.peak());
    if (! prepared || ! (value > 0.0) || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
