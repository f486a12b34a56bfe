/*
 * Turns a cut-off and a sample rate into filter coefficients, and clears the filter's state. All
 * lanes share the coefficients but each has its own state. A new cut-off leaves the state alone,
 * while preparing clears it.
 */
#include "LinkwitzRileyLanes.h"

#include "FiniteSamples.h"

void LinkwitzRileyLanes::setCutoffFrequency (float newCutoffFrequencyHz) noexcept
{
    cutoffFrequency = newCutoffFrequencyHz;
    update();
}

void LinkwitzRileyLanes::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    jassert (spec.sampleRate > 0);
    jassert (spec.numChannels > 0 && spec.numChannels <= maxChannels);

    // Stored ahead of update(), which divides the cut-off by it.
    sampleRate = spec.sampleRate;
    update();
    reset();
}

void LinkwitzRileyLanes::reset() noexcept
{
    const auto zero = Lanes::expand (0.0f);
    sections = { zero, zero, zero, zero };
}

// The state feeds later samples, so a NaN would persist; one bad value in a lane clears every
// lane.
void LinkwitzRileyLanes::clearIfNotFinite() noexcept
{
    constexpr size_t lanes = Lanes::SIMDNumElements;
    alignas (16) float values[4 * lanes];
    sections.s1.copyToRawArray (values);
    sections.s2.copyToRawArray (values + lanes);
    sections.s3.copyToRawArray (values + 2 * lanes);
    sections.s4.copyToRawArray (values + 3 * lanes);
    if (! FiniteSamples::all (values, 4 * lanes))
        reset();
}

void LinkwitzRileyLanes::update() noexcept
{
    // Computed exactly as the framework's filter computes them, so every lane matches it.
    const auto gain = static_cast<float> (std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoffFrequency) / sampleRate));
    const auto root2 = static_cast<float> (std::sqrt (2.0));
    coefficient.g = Lanes::expand (gain);
    coefficient.r2 = Lanes::expand (root2);
    coefficient.r2PlusG = Lanes::expand (root2 + gain);
    // With the cut-off at a quarter of the sample rate, gain is 1 and h is 1 / (1 + 1.414 + 1),
    // about 0.293.
    coefficient.h = Lanes::expand (static_cast<float> (1.0 / (1.0 + static_cast<double> (root2 * gain) + static_cast<double> (gain * gain))));
}
