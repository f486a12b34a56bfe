#pragma once

#include <ebur128.h>

#include <memory>
#include <optional>

// The true peak of one channel (ITU-R BS.1770-4), measured by libebur128. Its four-times
// oversampling costs more than the rest of a file's analysis together, and more than the
// plug-in's whole chain: a channel of its own can be measured on a thread of its own.
class TruePeakMeter
{
public:
    // Starts afresh; false when the library cannot measure at this rate.
    bool prepare (double sampleRate);

    // Non-finite samples count as silence, as everywhere in the analysis; they are made so in place.
    void add (float* samples, int count);

    // The largest magnitude between the samples (linear); empty for silence.
    std::optional<double> peak() const;

private:
    struct Release
    {
        void operator() (ebur128_state* state) const noexcept;
    };
    std::unique_ptr<ebur128_state, Release> state;
};
