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

    sampleRate = spec.sampleRate;
    update();
    reset();
}

void LinkwitzRileyLanes::reset() noexcept
{
    s1 = s2 = s3 = s4 = Lanes::expand (0.0f);
}

void LinkwitzRileyLanes::clearIfNotFinite() noexcept
{
    constexpr size_t lanes = Lanes::SIMDNumElements;
    alignas (16) float state[4 * lanes];
    s1.copyToRawArray (state);
    s2.copyToRawArray (state + lanes);
    s3.copyToRawArray (state + 2 * lanes);
    s4.copyToRawArray (state + 3 * lanes);
    if (! FiniteSamples::all (state, 4 * lanes))
        reset();
}

void LinkwitzRileyLanes::update() noexcept
{
    // Computed exactly as the framework's filter computes them, so every lane matches it.
    const auto gain = static_cast<float> (std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoffFrequency) / sampleRate));
    const auto root2 = static_cast<float> (std::sqrt (2.0));
    g = Lanes::expand (gain);
    r2 = Lanes::expand (root2);
    r2PlusG = Lanes::expand (root2 + gain);
    h = Lanes::expand (static_cast<float> (1.0 / (1.0 + static_cast<double> (root2 * gain) + static_cast<double> (gain * gain))));
}
