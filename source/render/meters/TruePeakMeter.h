#pragma once

#include "dsp/TruePeakOversampler.h"

#include <optional>

// The true peak of one channel (ITU-R BS.1770-4), as the report gives it: a small part of what
// the loudness beside it costs.
class TruePeakMeter
{
public:
    // Starts afresh; false for a rate that is not a rate.
    bool prepare (double sampleRate);

    // Non-finite samples count as silence, as everywhere in the analysis.
    void add (const float* samples, int count);

    // The largest magnitude between the samples (linear); empty for silence.
    std::optional<double> peak() const;

private:
    TruePeakOversampler oversampler;
    bool prepared = false;
};
