#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qv
{
    // Where the chosen window scale is remembered for every window opened later: the user's
    // application-data folder, unless the program has put it elsewhere.
    juce::File uiScaleFile();

    // The scale file's place in the user's application-data folder.
    juce::File defaultUiScaleFile();

    // Puts the scale file elsewhere for the windows this process opens from now on: a tool that
    // pictures the window at a chosen scale, a test that must not touch a user's own file. An
    // empty file puts it back in its usual place. For the message thread.
    void setUiScaleFile (const juce::File& file);

    // The scale stored in a scale file: 0.85 or 0.75 when it says so, 1.0 for anything else.
    float readUiScale (const juce::File& file);

    // Stores a scale for the windows opened later. Never blocks on whatever stands in the file's place.
    void writeUiScale (const juce::File& file, float scale);

    // Shows a content component at 100 %, 85 % or 75 % below a thin top bar whose button cycles
    // the scale. The content keeps its own size and layout; only a transform makes it smaller.
    // The content must not be an editor itself: the framework reserves an editor's transform
    // for the host's scaling and asserts when anything else sets one.
    class ScaledEditor : public juce::AudioProcessorEditor
    {
    public:
        static constexpr int topBarHeight = 26;

        ScaledEditor (juce::AudioProcessor& owner, juce::Component* contentToOwn);
        ~ScaledEditor() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void childBoundsChanged (juce::Component* child) override;

        void apply();

        float getScale() const noexcept { return scale; }

    private:
        void cycleScale();

        std::unique_ptr<juce::Component> content;
        juce::TextButton sizeButton;
        float scale = 1.0f;
        bool applying = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
    };
}
