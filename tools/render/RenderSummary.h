#pragma once

#include "OfflineRenderer.h"

class StereoProcessor;

// The report printed after a render: what was processed, the levels, and what the
// processor measured at the end of the file.
class RenderSummary
{
public:
    static juce::String describe (const OfflineRenderer::Result& result, StereoProcessor& processor);

    static juce::String decibels (float gain);
    static juce::String duration (double seconds);
};
