#pragma once

#include <juce_core/juce_core.h>

namespace qv
{
    // The header's latency readout: "ZERO LATENCY", or "LATENCY n ms" with one decimal below 10 ms
    // and whole milliseconds (halves to even) from there on. An unprepared processor (rate 0) reads 0.0.
    juce::String latencyText (int latencySamples, double sampleRate);
}
