/*
 * Turns a cutoff and sample rate into the coefficients that the header's per-sample code applies
 * in every lane, and clears the filter's memory. A new cutoff keeps that memory, so a running
 * signal carries on; prepare() drops it.
 */
#include "LinkwitzRileyLanes.h"

#include "FiniteSamples.h"
#include "MathConstants.h"

#include <cmath>

void LinkwitzRileyLanes::setCutoffFrequency (float newCutoffFrequencyHz) noexcept
{
    cutoffFrequency = newCutoffFrequencyHz;
    update();
}

void LinkwitzRileyLanes::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    update();
    reset();
}

void LinkwitzRileyLanes::reset() noexcept
{
    const auto zero = Lanes::expand (0.0f);
    sections = { zero, zero, zero, zero };
}

void LinkwitzRileyLanes::clearIfNotFinite() noexcept
{
    constexpr std::size_t lanes = Lanes::size;
    float values[4 * lanes];
    sections.s1.copyTo (values);
    sections.s2.copyTo (values + lanes);
    sections.s3.copyTo (values + 2 * lanes);
    sections.s4.copyTo (values + 3 * lanes);
    // One bad value in a single lane clears the state of all lanes.
    if (! FiniteSamples::all (values, 4 * lanes))
        reset();
}

// The cutoff must stay below half the sample rate, where the tangent has its pole. 2000 Hz at
// 44100 Hz gives g of about 0.143 and h of about 0.817.
void LinkwitzRileyLanes::update() noexcept
{
    // Computed exactly as the framework's filter computes them, so every lane matches it.
    const auto gain = static_cast<float> (std::tan (MathConstants<double>::pi * static_cast<double> (cutoffFrequency) / sampleRate));
    const auto root2 = static_cast<float> (std::sqrt (2.0));
    coefficient.g = Lanes::expand (gain);
    coefficient.r2 = Lanes::expand (root2);
    coefficient.r2PlusG = Lanes::expand (root2 + gain);
    coefficient.h = Lanes::expand (static_cast<float> (1.0 / (1.0 + static_cast<double> (root2 * gain) + static_cast<double> (gain * gain))));
}
