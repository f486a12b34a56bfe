#include "EditorHarness.h"

#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

using namespace editortest;

TEST (EditorModel, PluginSlotListBuildsSevenColumnsOfFourRows)
{
    StereoProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, pluginSlots());

    EXPECT_EQ (editor->getNumColumns(), 7);
    EXPECT_EQ (editor->getWidth(), 988);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_TRUE (editor->getSections().empty());
    EXPECT_TRUE (editor->getGroups().empty());
    ASSERT_NE (editor->getPowerButton(), nullptr);
    EXPECT_EQ (editor->getPowerButton()->getButtonText(), "BYPASS");

    const char* knobs[] = { "w1", "w2", "w3", "w4", "stereoize", "rotate", "out", "mix1", "mix2", "mix3", "mix4" };
    ASSERT_EQ (editor->controls.size(), 13);
    for (int i = 0; i < 13; ++i)
    {
        const auto& c = *editor->controls[i];
        SCOPED_TRACE (c.paramId);
        EXPECT_EQ (c.x, (i % 7) * 104);
        EXPECT_EQ (c.y, 252 + (i / 7) * 126);
        EXPECT_EQ (c.height, 122);
        const bool knob = i < 11;
        if (knob)
        {
            EXPECT_EQ (c.paramId, knobs[i]);
        }
        EXPECT_EQ (c.slider != nullptr, knob);
        EXPECT_EQ (c.button != nullptr, ! knob);
        EXPECT_EQ (c.combo, nullptr);
        EXPECT_FALSE (c.dormant || c.grouped || c.hasStatusButton);
    }
    EXPECT_EQ (editor->controls[11]->paramId, "phase");
    EXPECT_EQ (editor->controls[12]->paramId, "mono");
    EXPECT_EQ (control (*editor, "w2").label.getText(), "Low Mid");
    EXPECT_EQ (control (*editor, "out").slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
}

TEST (EditorModel, ColumnsCountEveryCellTakingSlotUpToSeven)
{
    TestProcessor processor;
    struct Case
    {
        juce::StringArray slots;
        int columns, width, height;
    };
    const Case cases[] = {
        { {}, 1, 364, 220 },
        { { "#Head", "!on" }, 1, 364, 220 },
        { { "gain", "_", "*R:gain" }, 3, 572, 220 },
        { { "gain", "gain", "gain", "gain", "gain", "gain", "gain", "gain", "gain" }, 7, 988, 2 * 126 + 56 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slots.joinIntoString (" "));
        auto editor = makeEditor (processor, processor.apvts, c.slots);
        EXPECT_EQ (editor->getNumColumns(), c.columns);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
    }
}

TEST (EditorModel, SectionsEndTheRowAndLeaveAGapExceptAtTheTop)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "#Top", "gain", "level", "#next", "flag", "_", "_", "_" });

    ASSERT_EQ (editor->getSections().size(), 2u);
    EXPECT_EQ (editor->getSections()[0].title, "Top");
    EXPECT_EQ (editor->getSections()[0].y, 0);
    // The first row is half full: it ends at 30 + 126, then a 10-pixel gap.
    EXPECT_EQ (editor->getSections()[1].y, 166);
    EXPECT_EQ (control (*editor, "gain").y, 30);
    EXPECT_EQ (control (*editor, "level").x, 104);
    EXPECT_EQ (control (*editor, "flag").y, 196);
    EXPECT_EQ (control (*editor, "flag").x, 0);
    EXPECT_EQ (editor->getHeight(), 196 + 126 + 56);
}

TEST (EditorModel, AFaderMakesItsRowTallerButNotItsNeighbours)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "gain", "|level", "flag", "phase" });

    EXPECT_EQ (control (*editor, "level").height, 206);
    EXPECT_EQ (control (*editor, "gain").height, 122);
    EXPECT_EQ (control (*editor, "level").slider->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (control (*editor, "gain").slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (editor->getHeight(), 210 + 56);

    // A fader row ending the grid row passes its height on to the next row's position.
    auto wrapping = makeEditor (processor, processor.apvts, { "gain", "|level", "_", "_", "_", "_", "_", "flag" });
    EXPECT_EQ (control (*wrapping, "flag").y, 210);
    EXPECT_EQ (wrapping->getHeight(), 210 + 126 + 56);
}

TEST (EditorModel, BracketsGroupControlsAndAddRoomBelow)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "gain", "[level", "on", "phase]", "flag", "_", "_", "gain" });

    ASSERT_EQ (editor->getGroups().size(), 1u);
    EXPECT_EQ (editor->getGroups()[0], std::make_pair (1, 3));
    const bool grouped[] = { false, true, true, true, false };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor->controls[i]->grouped, grouped[i]) << i;
    EXPECT_EQ (editor->getHeight(), 2 * 126 + 56 + 7);
}

TEST (EditorModel, ResetButtonRestoresDefaultsAsGesturesAndSkipsUnknownIds)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "*Reset:gain, nope,level" });
    auto& reset = *editor->controls[0];
    EXPECT_TRUE (reset.paramId.isEmpty());
    ASSERT_NE (reset.button, nullptr);
    EXPECT_EQ (reset.button->getButtonText(), "Reset");
    EXPECT_EQ (reset.label.getParentComponent(), nullptr);

    setPlain (processor.apvts, "gain", 80.0f);
    setPlain (processor.apvts, "level", -6.0f);
    GestureLog log (processor);
    reset.button->onClick();

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("gain")->load(), 50.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("level")->load(), 0.0f);
    auto expected = GestureLog::completeGesture (parameterIndex (processor.apvts, "gain"));
    const auto second = GestureLog::completeGesture (parameterIndex (processor.apvts, "level"));
    expected.insert (expected.end(), second.begin(), second.end());
    EXPECT_EQ (log.events, expected);
}

TEST (EditorModel, TearsDownCleanlyWithEveryControlKind)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts,
                              { "!on", "#S", "[gain", "phase]", "~tri", "abc", "=phase", "|level", "?gain", "gain>mute", "*R:gain" });
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->controls[0]->slider->getLookAndFeel());
    editor.reset();
    // The parameters no longer talk to anything that was deleted.
    setPlain (processor.apvts, "phase", 1.0f);
    setPlain (processor.apvts, "mute", 1.0f);
    setPlain (processor.apvts, "on", 1.0f);
    SUCCEED();
}
