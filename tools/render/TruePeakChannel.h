#pragma once

#include "SampleRing.h"

#include <ebur128.h>

#include <memory>
#include <optional>
#include <thread>

// The true peak of one channel (ITU-R BS.1770-4), measured by libebur128 on a thread of its
// own. Its four-times oversampling costs more than the rest of a file's analysis together, and
// more than the plug-in's whole chain: with each channel's beside the rest, one file's analysis
// keeps two cores busy. The samples go over through a SampleRing, in order.
class TruePeakChannel
{
public:
    TruePeakChannel();
    // Abandons a measurement under way.
    ~TruePeakChannel();

    // Starts a measurement; false when the library cannot measure at this rate.
    bool start (double sampleRate);

    // Non-finite samples count as silence, as everywhere in the analysis.
    void add (const float* samples, int count);

    // Waits until every sample added is measured: the largest magnitude between the samples
    // (linear), empty for silence or when nothing was measured.
    std::optional<double> finish();

private:
    void measure();
    void stop();

    struct Release
    {
        void operator() (ebur128_state* state) const noexcept;
    };
    std::unique_ptr<ebur128_state, Release> state;
    SampleRing ring;
    std::thread thread;
};
