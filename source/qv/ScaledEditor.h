#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qv
{
    // Where the chosen window scale is remembered for every window opened later.
    juce::File uiScaleFile();

    // The scale stored in a scale file: 0.85 or 0.75 when it says so, 1.0 for anything else.
    float readUiScale (const juce::File& file);

    // Stores a scale for the windows opened later. Never blocks on whatever stands in the file's place.
    void writeUiScale (const juce::File& file, float scale);

    // Shows another editor at 100 %, 85 % or 75 % below a thin top bar whose button cycles the
    // scale. The content keeps its own size and layout; only a transform makes it smaller.
    class ScaledEditor : public juce::AudioProcessorEditor
    {
    public:
        static constexpr int topBarHeight = 26;

        ScaledEditor (juce::AudioProcessor& owner, juce::AudioProcessorEditor* contentToOwn);
        ~ScaledEditor() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void childBoundsChanged (juce::Component* child) override;

        void apply();

        float getScale() const noexcept { return scale; }

    private:
        void cycleScale();

        std::unique_ptr<juce::AudioProcessorEditor> content;
        juce::TextButton sizeButton;
        float scale = 1.0f;
        bool applying = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
    };
}
