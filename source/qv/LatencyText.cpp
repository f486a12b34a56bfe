#include "LatencyText.h"

#include <cmath>

namespace qv
{
    juce::String latencyText (int latencySamples, double sampleRate)
    {
        if (latencySamples <= 0)
            return "ZERO LATENCY";

        const double ms = sampleRate > 0.0 ? latencySamples * 1000.0 / sampleRate : 0.0;
        // Decided on the unrounded value, so 9.96 ms still reads 10.0 rather than 10.
        const auto number = ms < 10.0 ? juce::String (ms, 1)
                                      : juce::String ((juce::int64) std::nearbyint (ms));
        return "LATENCY " + number + " ms";
    }
}
