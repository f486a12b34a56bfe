/*
 * Draws single JUCE components through the look and probes the pixels, apart from one test that
 * checks the knob's geometry as plain numbers. The fixture owns the look and lends it to a
 * component for each drawing. Most tests draw the same component before and after a change of
 * state and compare the two images, so a difference comes from that state alone. The probed
 * coordinates depend on the sizes passed to the drawing helper.
 */
#include "EditorHarness.h"

#include "qv/Look.h"
#include "qv/Palette.h"

#include <gtest/gtest.h>

namespace
{
    struct LookTest : ::testing::Test
    {
        qv::Look look;

        // Gives the component its look and size, renders it and takes the look off again, so no
        // component is left pointing at the fixture's look. Colours, properties and toggle state
        // stay on the component between calls.
        juce::Image draw (juce::Component& c, int w, int h)
        {
            c.setLookAndFeel (&look);
            c.setBounds (0, 0, w, h);
            auto image = editortest::render (c);
            c.setLookAndFeel (nullptr);
            return image;
        }
    };
}

TEST_F (LookTest, KnobGeometryAtTheStandardSizes)
{
    // A standard cell's knob keeps 104 x 86 once its text box is taken off.
    const auto k = qv::Look::knobGeometry (0, 0, 104, 86);
    // The figures fit a diameter of the shorter side less 12 (86 - 12 = 74), a body radius of half
    // that less 11, and an arc 8 px outside the body. The face is inset by 0.11 of the radius: 26
    // * 0.11 = 2.86.
    EXPECT_FLOAT_EQ (k.diameter, 74.0f);
    EXPECT_FLOAT_EQ (k.radius, 26.0f);
    EXPECT_FLOAT_EQ (k.haloRadius, 34.0f);
    EXPECT_FLOAT_EQ (k.arcRadius, 34.0f);
    EXPECT_NEAR (k.faceInset, 2.86f, 1e-5f);
    EXPECT_NEAR (k.faceRadius, 23.14f, 1e-5f);
    EXPECT_FLOAT_EQ (k.centreX, 52.0f);
    EXPECT_FLOAT_EQ (k.centreY, 43.0f);

    const auto status = qv::Look::knobGeometry (0, 0, 104, 84);
    EXPECT_FLOAT_EQ (status.diameter, 72.0f);
    EXPECT_FLOAT_EQ (status.radius, 25.0f);

    // Here 10 - 12 would be negative, so the sizes must stop at zero.
    const auto tiny = qv::Look::knobGeometry (0, 0, 10, 10);
    EXPECT_FLOAT_EQ (tiny.diameter, 0.0f);
    EXPECT_FLOAT_EQ (tiny.faceRadius, 0.0f);
}

TEST_F (LookTest, KnobDrawsItsValueArcInTheSlidersOwnColour)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    // The full value makes the arc run past nine o'clock, where the pixel is probed.
    knob.setValue (1.0);
    // Nine o'clock on the arc (radius 43 around (52, 52)), beside the knob body.
    const auto cyanArc = draw (knob, 104, 104).getPixelAt (52 - 43, 52);
    // This violet has red 199 and green 125, which the limits of 180 and 150 below separate from
    // the cyan arc with its green above 200.
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffc77dff));
    const auto violetArc = draw (knob, 104, 104).getPixelAt (52 - 43, 52);
    EXPECT_GT (cyanArc.getGreen(), 200);
    EXPECT_GT (violetArc.getRed(), 180);
    EXPECT_LT (violetArc.getGreen(), 150);
}

TEST_F (LookTest, FlatButtonIsAnEvenFillWithAThinStateOutline)
{
    juce::TextButton flat;
    flat.getProperties().set ("qvFlat", true);
    const auto off = draw (flat, 98, 24);
    // Equal colours near the top and the bottom rule out a gradient.
    EXPECT_EQ (off.getPixelAt (49, 4), qv::kPanel);
    EXPECT_EQ (off.getPixelAt (49, 20), qv::kPanel);

    flat.setEnabled (false);
    EXPECT_NEAR (draw (flat, 98, 24).getPixelAt (49, 12).getAlpha(), 128, 1); // half its alpha when disabled
    flat.setEnabled (true);

    // With the toggled fill set to the same panel colour, the outline is what is left to tell on
    // from off.
    flat.setColour (juce::TextButton::buttonOnColourId, qv::kPanel);
    flat.setToggleState (true, juce::dontSendNotification);
    const auto on = draw (flat, 98, 24);
    EXPECT_EQ (on.getPixelAt (49, 12), qv::kPanel);
    EXPECT_NE (on.getPixelAt (49, 0), off.getPixelAt (49, 0));
}

TEST_F (LookTest, StandardButtonHasAGradientAndLosesItsOutlineWhenToggled)
{
    juce::TextButton button;
    button.setColour (juce::TextButton::buttonOnColourId, qv::kPanel);
    const auto off = draw (button, 92, 28);
    // Row 5 lies near the top and row 22 near the bottom, so the fill must darken downwards.
    EXPECT_GT (off.getPixelAt (46, 5).getBrightness(), off.getPixelAt (46, 22).getBrightness());
    EXPECT_GT (off.getPixelAt (0, 14).getGreen(), 100); // cyan outline

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = draw (button, 92, 28);
    EXPECT_LT (on.getPixelAt (0, 14).getGreen(), 60);
    // The top highlight is brighter on a lit button.
    EXPECT_GT (on.getPixelAt (46, 1).getBrightness(), off.getPixelAt (46, 1).getBrightness());
}

TEST_F (LookTest, PowerButtonDrawsItsIconLeftOfTheText)
{
    juce::TextButton power ("BYPASS");
    power.getProperties().set ("qvFlat", true);
    power.getProperties().set ("qvPower", true);
    power.setColour (juce::TextButton::buttonOnColourId, qv::kPanel);

    // Icon of diameter 13 around (15.5, 12.5): ring below and left, stem above, hollow centre.
    const auto off = draw (power, 98, 24);
    // A radius of 6.5 around (15.5, 12.5) spans x from 9 to 22, so columns 9 and 21 hit the left
    // and right of the ring and row 18 its bottom.
    for (auto p : { juce::Point<int> (15, 18), juce::Point<int> (9, 12), juce::Point<int> (21, 12), juce::Point<int> (15, 7) })
        EXPECT_GT (off.getPixelAt (p.x, p.y).getGreen(), 120) << p.toString();
    EXPECT_EQ (off.getPixelAt (15, 15), qv::kPanel);
    // Just right of the ring the button must be bare, keeping the icon clear of the text.
    EXPECT_EQ (off.getPixelAt (24, 12), qv::kPanel);

    power.setToggleState (true, juce::dontSendNotification);
    const auto on = draw (power, 98, 24);
    EXPECT_GT (on.getPixelAt (15, 18).getRed(), 120);
}

TEST_F (LookTest, DisabledComboBoxFadesOnlyItsArrow)
{
    juce::ComboBox box;
    const auto enabled = draw (box, 92, 26);
    box.setEnabled (false);
    const auto disabled = draw (box, 92, 26);

    EXPECT_EQ (enabled.getPixelAt (40, 13), qv::kPanel);
    EXPECT_EQ (disabled.getPixelAt (40, 13), qv::kPanel);
    EXPECT_EQ (enabled.getPixelAt (46, 0), disabled.getPixelAt (46, 0));

    // Arrow tip at (77, 15): the cyan it adds drops from alpha 0xe6 to 0x33.
    const float panelGreen = qv::kPanel.getGreen();
    // Compositing adds alpha * (cyan - panel) to the panel's green. Subtracting the panel first
    // leaves two amounts whose quotient is the quotient of the alphas: 51 / 230, about 0.22.
    const float ratio = (disabled.getPixelAt (77, 15).getGreen() - panelGreen)
                        / (enabled.getPixelAt (77, 15).getGreen() - panelGreen);
    EXPECT_NEAR (ratio, 0x33 / (float) 0xe6, 0.04f);
}
