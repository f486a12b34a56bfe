#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a processor's parameters from "id=value" text, the way a user types them: numbers in the
// parameter's own units (optionally followed by its unit, "-3dB"), choices by name ("Minimum").
// Works on any processor whose parameters carry IDs; nothing here knows this plug-in's list.
class ParameterAssigner
{
public:
    struct Outcome
    {
        bool ok = true;
        juce::String message; // the error when not ok, else a warning or empty
    };

    explicit ParameterAssigner (juce::AudioProcessor& processorToChange);

    Outcome assign (const juce::String& assignment);

    juce::RangedAudioParameter* find (const juce::String& id) const;
    juce::StringArray ids() const;

    // A plain value and a range as the messages and the help show them: "200 %", "0 to 200 %".
    static juce::String valueText (const juce::RangedAudioParameter& parameter, float plainValue);
    static juce::String rangeText (const juce::RangedAudioParameter& parameter);

private:
    Outcome assignChoice (juce::AudioParameterChoice&, const juce::String& id, const juce::String& text);
    Outcome assignNumber (juce::RangedAudioParameter&, const juce::String& id, const juce::String& text);

    juce::AudioProcessor& processor;
};
