#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv
{
    // The editor's look: JUCE's dark scheme recoloured, with our own buttons, combo boxes and knobs.
    // A button with the property "qvFlat" gets a flat fill; one with "qvPower" a power icon before its text.
    class Look : public juce::LookAndFeel_V4
    {
    public:
        // Where the parts of a knob go inside the area a slider hands to drawRotarySlider.
        struct KnobGeometry
        {
            float centreX, centreY;
            float diameter;   // of the usable square
            float radius;     // knob body
            float haloRadius; // drop shadow
            float arcRadius;  // value track
            float faceInset;
            float faceRadius;
        };

        Look();
        ~Look() override;

        static KnobGeometry knobGeometry (int x, int y, int width, int height) noexcept;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float startAngle, float endAngle, juce::Slider&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Look)
    };
}
