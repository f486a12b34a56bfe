/*
 * Checks what kind of control each slot string produces and how that control and its parameter
 * follow each other. A test builds an editor from slot strings, then either acts on a control, by
 * calling onClick or by sending a click to the editor, or changes the parameter from outside. It
 * then compares the parameter's value, the control's look and the logged host events with what is
 * expected. A log is created right before the action it watches, so that earlier changes stay out
 * of it.
 */
#include "EditorHarness.h"

#include "qv/Palette.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
    // Each test gets a new fixture, so parameters start at their defaults. The processor is
    // declared before the reference into it, and an editor made inside a test is destroyed before
    // either.
    struct ControlsTest : ::testing::Test
    {
        TestProcessor processor;
        juce::AudioProcessorValueTreeState& state = processor.apvts;

        EditorPtr editorFor (const juce::StringArray& slots) { return makeEditor (processor, state, slots); }
        float raw (const char* id) { return state.getRawParameterValue (id)->load(); }
        // The events the host should see for one complete change of this parameter, to be compared
        // with the whole log, so a missing or an extra event fails too.
        std::vector<std::string> gestureOn (const char* id) { return GestureLog::completeGesture (parameterIndex (state, id)); }
    };
}

TEST_F (ControlsTest, SwitchShowsTheChoiceAndTogglesAsOneGesture)
{
    // Two controls on one parameter. The "~" turns round only when the button is lit, not its
    // text: at value 0 both say "Linear" but only the inverted one is lit. A click on either has
    // to update both.
    auto editor = editorFor ({ "phase", "~phase" });
    auto& plain = *editor->controls[0]->button;
    auto& inverted = *editor->controls[1]->button;

    EXPECT_EQ (plain.getButtonText(), "Linear");
    EXPECT_FALSE (plain.getToggleState());
    EXPECT_EQ (inverted.getButtonText(), "Linear");
    EXPECT_TRUE (inverted.getToggleState());

    GestureLog log (processor);
    plain.onClick();
    EXPECT_EQ (log.events, gestureOn ("phase"));
    EXPECT_FLOAT_EQ (raw ("phase"), 1.0f);
    EXPECT_EQ (plain.getButtonText(), "Minimum");
    EXPECT_TRUE (plain.getToggleState());
    EXPECT_EQ (inverted.getButtonText(), "Minimum");
    EXPECT_FALSE (inverted.getToggleState());

    inverted.onClick();
    EXPECT_FLOAT_EQ (raw ("phase"), 0.0f);
    EXPECT_EQ (plain.getButtonText(), "Linear");
}

TEST_F (ControlsTest, ThreeStateButtonCyclesAndTurnsOrangeOnItsThirdState)
{
    const juce::Colour orange (0xffff9f43);
    // steps and texts hold the value and the caption after each successive click, starting from
    // value 0. hasOff tells whether the choices include "Off".
    struct Case
    {
        const char* id;
        std::vector<float> steps;
        std::vector<const char*> texts;
        bool hasOff;
    };
    // The direction of the cycle differs. With an "Off" choice the first click jumps from 0 to the
    // top and then steps down, 2, 1, 0; without one it steps up and wraps round, 1, 2, 0.
    const Case cases[] = {
        { "tri", { 2, 1, 0 }, { "High", "Low", "Off" }, true },
        { "abc", { 1, 2, 0 }, { "B", "C", "A" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto editor = editorFor ({ juce::String ("~") + c.id });
        auto& button = *editor->controls[0]->button;
        EXPECT_EQ (editor->controls[0]->combo, nullptr);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            GestureLog log (processor);
            button.onClick();
            EXPECT_EQ (log.events, gestureOn (c.id));
            EXPECT_FLOAT_EQ (raw (c.id), c.steps[i]);
            EXPECT_EQ (button.getButtonText(), c.texts[i]);
            // Only "Off" leaves the button unlit. The "abc" button is therefore lit even at value
            // 0, where it shows "A".
            EXPECT_EQ (button.getToggleState(), juce::String (c.texts[i]) != "Off");
            // Value 2 alone isn't enough for orange: "abc" reaches 2 as well, with "C", and stays
            // cyan because it has no "Off".
            const bool orangeNow = c.hasOff && c.steps[i] == 2.0f;
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), orangeNow ? orange : qv::kCyan);
        }
    }
}

TEST_F (ControlsTest, ChoicesBecomeComboBoxesUnlessTheyAreSwitches)
{
    // "tri" and "abc" have three choices and become combo boxes by themselves. "phase" has two and
    // would be a button, as in the switch test, but the "=" makes it a combo box.
    auto editor = editorFor ({ "tri", "=phase", "abc" });
    for (auto* c : editor->controls)
    {
        SCOPED_TRACE (c->paramId);
        ASSERT_NE (c->combo, nullptr);
        EXPECT_EQ (c->button, nullptr);
        EXPECT_EQ (c->slider, nullptr);
    }
    auto& tri = *editor->controls[0]->combo;
    ASSERT_EQ (tri.getNumItems(), 3);
    EXPECT_EQ (tri.getItemText (2), "High");
    // Item ids run one above the choice index, as a JUCE combo box uses id 0 for "nothing
    // selected". Value 2 therefore selects id 3 below.
    EXPECT_EQ (tri.getItemId (0), 1);
    setPlain (state, "tri", 2.0f);
    EXPECT_EQ (tri.getSelectedId(), 3);
}

TEST_F (ControlsTest, StatusKnobShowsTheStatusWordAndFadesWhileTheStatusIsOn)
{
    auto editor = editorFor ({ "gain>on" });
    auto& c = *editor->controls[0];
    ASSERT_TRUE (c.hasStatusButton);
    ASSERT_NE (c.slider, nullptr);
    EXPECT_EQ (c.statusParam, state.getParameter ("on"));
    EXPECT_EQ (c.slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    // While the status is off, the button serves as the knob's value display, which is why the
    // slider has no text box of its own.
    EXPECT_EQ (c.button->getButtonText(), "50");
    EXPECT_FALSE (c.button->getToggleState());

    setPlain (state, "on", 1.0f);
    EXPECT_EQ (c.button->getButtonText(), "ON");
    EXPECT_TRUE (c.button->getToggleState());
    // JUCE keeps a component's alpha in 8 bits, so 0.35 comes back as 89/255, about 0.349. An
    // exact comparison would fail.
    EXPECT_NEAR (c.slider->getAlpha(), 0.35f, 0.003f);
    // Both start at the opposite of what is expected, so the check can't pass on values that were
    // never filled in.
    bool self = true, children = true;
    c.slider->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    // A click on the faded knob reaches the editor, which turns the status off.
    editor->resized();
    GestureLog log (processor);
    // The slider lets clicks through at this point, so the click goes to the editor, at the knob's
    // centre in the editor's coordinates.
    click (*editor, c.slider->getBounds().getCentre().toFloat());
    EXPECT_EQ (log.events, gestureOn ("on"));
    EXPECT_FLOAT_EQ (raw ("on"), 0.0f);
    EXPECT_EQ (c.button->getButtonText(), "50");
    EXPECT_FALSE (c.button->getToggleState());
    EXPECT_FLOAT_EQ (c.slider->getAlpha(), 1.0f);
    c.slider->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);

    // The button follows the knob's own value, and clicking it turns the status on again.
    setPlain (state, "gain", 73.0f);
    EXPECT_EQ (c.button->getButtonText(), "73");
    c.button->onClick();
    EXPECT_FLOAT_EQ (raw ("on"), 1.0f);
}

TEST_F (ControlsTest, StatusWordComesFromTheSecondChoice)
{
    // The button's colour differs with the word: blue for "BYPASS", dark grey with cream text at
    // 0xcc, or 80 percent, opacity for "OFF".
    auto editor = editorFor ({ "gain>flag", "level>mute" });
    auto& byFloat = *editor->controls[0]->button;
    auto& byOff = *editor->controls[1]->button;

    setPlain (state, "flag", 1.0f);
    EXPECT_EQ (byFloat.getButtonText(), "BYPASS");
    EXPECT_EQ (byFloat.findColour (juce::TextButton::buttonOnColourId), qv::kBlue);

    setPlain (state, "mute", 1.0f);
    EXPECT_EQ (byOff.getButtonText(), "OFF");
    EXPECT_EQ (byOff.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff3a4050));
    EXPECT_EQ (byOff.findColour (juce::TextButton::textColourOnId), qv::kCream.withAlpha ((juce::uint8) 0xcc));
}

TEST_F (ControlsTest, FirstClickOnlyWakesADormantKnob)
{
    auto editor = editorFor ({ "?gain" });
    editor->resized();
    auto& c = *editor->controls[0];
    EXPECT_TRUE (c.dormant);
    EXPECT_NEAR (c.slider->getAlpha(), 0.38f, 0.003f);
    EXPECT_NEAR (c.label.getAlpha(), 0.55f, 0.003f);

    GestureLog log (processor);
    // Waking restores the opacity and lets the knob take the mouse, but must not touch the
    // parameter: no event is logged and gain stays at 50.
    click (*editor, c.slider->getBounds().getCentre().toFloat());
    EXPECT_FALSE (c.dormant);
    EXPECT_FLOAT_EQ (c.slider->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (c.label.getAlpha(), 1.0f);
    bool self = false, children = false;
    c.slider->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);
    EXPECT_TRUE (log.events.empty());
    EXPECT_FLOAT_EQ (raw ("gain"), 50.0f);

    // Once awake the knob handles its own clicks; the editor has nothing left to do there.
    click (*editor, c.slider->getBounds().getCentre().toFloat());
    EXPECT_TRUE (log.events.empty());
}

TEST_F (ControlsTest, PowerButtonFollowsItsParameterAndTogglesAsOneGesture)
{
    // The "!" slot is reached through getPowerButton, not through the list of controls.
    auto editor = editorFor ({ "!on", "gain" });
    auto& power = *editor->getPowerButton();
    EXPECT_TRUE (power.getProperties().contains ("qvFlat"));
    EXPECT_TRUE (power.getProperties().contains ("qvPower"));
    EXPECT_FALSE (power.getToggleState());

    GestureLog log (processor);
    power.onClick();
    EXPECT_EQ (log.events, gestureOn ("on"));
    EXPECT_TRUE (power.getToggleState());
    // A change from outside, with no click, has to reach the button as well.
    setPlain (state, "on", 0.0f);
    EXPECT_FALSE (power.getToggleState());
}
