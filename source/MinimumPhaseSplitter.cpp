/*
 * Splits each signal into four bands, one sample at a time. The mid crossover makes two branches,
 * each passes through an all-pass, and the low and high crossovers then halve them. Cut-offs can
 * move between samples without a reset.
 */
#include "MinimumPhaseSplitter.h"

void MinimumPhaseSplitter::prepare (double sampleRate)
{
    // One filter channel per signal, so the signals share coefficients but not state.
    const juce::dsp::ProcessSpec spec { sampleRate, 1, static_cast<juce::uint32> (BandSplit::numSignals) };
    for (auto* filter : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
        filter->prepare (spec);

    allpassLow.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    allpassHigh.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
}

void MinimumPhaseSplitter::reset() noexcept
{
    for (auto* filter : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
        filter->reset();
}

// With 200, 2000 and 8000 Hz, the low branch gets the 8000 Hz all-pass and the high branch the 200
// Hz one. Each all-pass must keep the cut-off of its crossover, or the bands no longer sum flat.
void MinimumPhaseSplitter::setCrossovers (const BandSplit::Crossovers& frequencies) noexcept
{
    xoverLow.setCutoffFrequency (frequencies[0]);
    allpassLow.setCutoffFrequency (frequencies[0]);
    xoverMid.setCutoffFrequency (frequencies[1]);
    xoverHigh.setCutoffFrequency (frequencies[2]);
    allpassHigh.setCutoffFrequency (frequencies[2]);
}

void MinimumPhaseSplitter::process (const BandSplit::Inputs& in, BandSplit::Bands& out) noexcept
{
    for (int channel = 0; channel < BandSplit::numSignals; ++channel)
    {
        auto& bands = out[static_cast<size_t> (channel)];

        float low = 0.0f, high = 0.0f;
        xoverMid.processSample (channel, in[static_cast<size_t> (channel)], low, high);

        // Each branch is turned by the all-pass of the split made in the other branch, so
        // that all four bands carry the same phase and sum back to a flat response.
        low = allpassHigh.processSample (channel, low);
        high = allpassLow.processSample (channel, high);

        xoverLow.processSample (channel, low, bands[0], bands[1]);
        xoverHigh.processSample (channel, high, bands[2], bands[3]);
    }
}
