#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Look.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv
{
    struct Slot;

    // A generic plug-in editor built from a list of slot strings that name parameters of a
    // parameter tree: a grid of knobs, faders, buttons and combo boxes beside a logo, a title,
    // a latency readout and one main meter fed by the caller.
    class Editor : public juce::AudioProcessorEditor,
                   public juce::Timer
    {
    public:
        // One grid cell's control. Attachments are declared after the components they bind,
        // so they are destroyed first.
        struct Control
        {
            int x = 0; // cell position relative to the grid
            int y = 0;
            int height = 122;
            juce::String paramId; // empty for a reset button
            bool dormant = false;
            bool grouped = false;
            juce::RangedAudioParameter* statusParam = nullptr;
            juce::Label label;
            std::unique_ptr<juce::Slider> slider;
            std::unique_ptr<juce::ComboBox> combo;
            std::unique_ptr<juce::TextButton> button;
            std::unique_ptr<juce::ParameterAttachment> buttonAttachment;
            bool hasStatusButton = false;
            std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
            std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachment;
        };

        struct Section
        {
            juce::String title;
            int y = 0; // top of its header band relative to the grid
        };

        Editor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state, juce::StringArray slots,
                juce::String title, juce::Image logo, juce::String meterLabel, std::function<float()> meterSource,
                float meterMax, std::function<juce::String()> meterText);
        ~Editor() override;

        // Where the latency readout reads from; by default the processor's own latency, which
        // is only safe when the audio thread never changes it.
        void setLatencySource (std::function<int()> source);

        // Draws the knob of a parameter's control and its caption in the given colour.
        void tintControl (const juce::String& paramId, juce::Colour colour);

        // Installs the neon backdrop behind everything; `intense` draws it at full strength.
        void setNeonBackdrop (bool intense);

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void timerCallback() override;

        int getNumColumns() const noexcept { return numColumns; }
        juce::Rectangle<int> getMeterBounds() const noexcept { return meterBounds; }
        float getMeterValue() const noexcept { return meterValue; }
        const std::vector<Section>& getSections() const noexcept { return sections; }
        const std::vector<std::pair<int, int>>& getGroups() const noexcept { return groups; }
        juce::TextButton* getPowerButton() const noexcept { return powerButton.get(); }
        bool hasBackdrop() const noexcept { return backdrop != nullptr; }
        const juce::Image& getBackdropCache() const noexcept { return backdropCache; }

    private:
        std::function<void (juce::Graphics&, juce::Rectangle<int>)> backdrop;
        juce::Image backdropCache;
        Look look;
        juce::AudioProcessorValueTreeState& state;

    public:
        // In slot order; the owner may walk it to find controls by parameter id.
        juce::OwnedArray<Control> controls;

    private:
        std::unique_ptr<juce::TextButton> powerButton;
        std::unique_ptr<juce::ParameterAttachment> powerAttachment;
        juce::Image logo;
        int lastLatency = -1;
        juce::String title;
        juce::String meterLabel;
        std::function<float()> meterSource;
        std::function<juce::String()> meterText;
        std::function<int()> latencySource;
        float meterMax = 1.0f;
        float meterValue = 0.0f;
        juce::Rectangle<int> meterBounds;
        int numColumns = 1;
        std::vector<Section> sections;
        std::vector<std::pair<int, int>> groups;

        struct GridCursor;

        void addPowerButton (const juce::String& paramId);
        Control& addResetButton (const Slot&);
        void addParameterControl (const Slot&, GridCursor&, bool& groupOpen);
        void addChoiceControl (Control&, juce::AudioParameterChoice&, const Slot&);
        void addSwitchButton (Control&, juce::AudioParameterChoice&, bool inverted);
        void addThreeStateButton (Control&, juce::AudioParameterChoice&);
        void addSlider (Control&, const Slot&);
        void addStatusButton (Control&, juce::RangedAudioParameter& status);

        void layOutControl (Control&, int left, int top);
        void paintHeader (juce::Graphics&);
        void paintSections (juce::Graphics&);
        void paintGroups (juce::Graphics&);
        void paintMeter (juce::Graphics&);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
    };
}
