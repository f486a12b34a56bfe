/*
 * Pairs each parameter of a directly built processor with the hosted one of the same name, in two
 * vectors that share an index. The methods look up an ID or a range on the processor's side and
 * set values on the hosted side.
 */
#include "HostedParameters.h"

#include "plugin/StereoProcessor.h"

HostedParameters::HostedParameters (juce::AudioProcessor& plugin)
{
    // The processor's own parameters tell names, ranges and steps.
    static StereoProcessor owner;

    for (auto* p : owner.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        own_.push_back (ranged);
        const auto name = ranged->getName (64);
        juce::AudioProcessorParameter* match = nullptr;
        for (auto* candidate : plugin.getParameters())
            if (candidate != plugin.getBypassParameter() && candidate->getName (64) == name)
            {
                match = candidate;
                break;
            }
        // Pushed even when null, to keep both vectors in step; callers must check for a missing
        // match before they use the reference.
        hosted.push_back (match);
    }
}

int HostedParameters::indexOf (const char* id) const
{
    for (size_t i = 0; i < own_.size(); ++i)
        if (own_[i]->paramID == id)
            return static_cast<int> (i);
    return -1;
}

void HostedParameters::randomise (juce::Random& random, bool includePhase) const
{
    // Without such a parameter this is -1, which no index equals, so every parameter is
    // randomised.
    const int phase = indexOf ("phase");
    for (int i = 0; i < size(); ++i)
        if (i != phase || includePhase)
            (*this)[i].setValueNotifyingHost (random.nextFloat());
}

void HostedParameters::setPhase (bool minimum) const { (*this)[indexOf ("phase")].setValueNotifyingHost (minimum ? 1.0f : 0.0f); }

float HostedParameters::tolerance (int index) const
{
    const auto& range = own (index).getNormalisableRange();
    if (range.interval <= 0.0f)
        return 0.25f; // a choice: anything nearer than half the way to the next choice
    // On a skewed range the widest step in normalised terms decides.
    float widest = 0.0f;
    // The last step is clamped to the range's end. A linear range from 0 to 10 in steps of 1 has a
    // widest step of 0.1, which gives a tolerance of 0.05 plus the rounding margin.
    for (float v = range.start; v < range.end; v += range.interval)
        widest = std::max (widest, range.convertTo0to1 (std::min (v + range.interval, range.end)) - range.convertTo0to1 (v));
    return widest * 0.5f + 1.0e-6f;
}
