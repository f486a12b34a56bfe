/*
 * Checks the grid an editor derives from its slot strings: columns, rows, section titles, groups
 * and overall size, and then the reset button and the teardown. Slots fill cells from left to
 * right, at most seven to a row, and a section title starts a new row. The expected sizes follow
 * from fixed parts: 104 pixels per column plus 260, and 126 per ordinary row plus 56, with a
 * height of at least 220.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

using namespace editortest;

TEST (EditorModel, ColumnsCountEveryCellTakingSlotUpToSeven)
{
    TestProcessor processor;
    struct Case
    {
        juce::StringArray slots;
        int columns, width, height;
    };
    // Titles and the power button take no cell, while blanks and reset buttons do. An empty grid
    // still counts as one column: 260 + 104 = 364. A single row would need only 126 + 56 = 182, so
    // the minimum of 220 applies. Nine knobs wrap into rows of 7 and 2.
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
    // A title takes 30 pixels, so the first row starts at 30 and the one below the second title at
    // 166 + 30 = 196.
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

    // A cell is 4 pixels shorter than its row: 206 in a fader row of 210, 122 in an ordinary one
    // of 126. The tallest cell sets the row's height, while the knob beside the fader keeps its
    // own.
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
    // The pair holds the indices of the first and the last control in the group, both included.
    EXPECT_EQ (editor->getGroups()[0], std::make_pair (1, 3));
    const bool grouped[] = { false, true, true, true, false };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor->controls[i]->grouped, grouped[i]) << i;
    // Seven cells fill the first row and the last gain wraps into a second. The group adds 7
    // pixels once, not per row.
    EXPECT_EQ (editor->getHeight(), 2 * 126 + 56 + 7);
}

TEST (EditorModel, ResetButtonRestoresDefaultsAsGesturesAndSkipsUnknownIds)
{
    TestProcessor processor;
    // The text before the colon is the caption, and the ids after it are separated by commas, with
    // or without a space. "nope" is no parameter and must be passed over without stopping "level"
    // from being reset.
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
    // One complete gesture per known parameter, in the order of the slot string, and nothing at
    // all for "nope".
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
    // A SafePointer turns null when its component is deleted, so it can be asked about the parts
    // after the editor is gone.
    std::vector<juce::Component::SafePointer<juce::Component>> parts;
    for (auto* c : editor->controls)
        for (juce::Component* part : { (juce::Component*) c->slider.get(), (juce::Component*) c->button.get(), (juce::Component*) c->combo.get() })
            if (part != nullptr)
                parts.emplace_back (part);
    // Nine controls give ten parts, because "gain>mute" has both a slider and a button. The power
    // button isn't in the list of controls and isn't counted.
    ASSERT_EQ (parts.size(), 10u);

    editor.reset();
    for (const auto& part : parts)
        EXPECT_EQ (part.getComponent(), nullptr) << "every control went with the editor";
    // The parameters no longer talk to anything that was deleted (a sanitizer run sees a touch),
    // and still take their values.
    setPlain (processor.apvts, "phase", 1.0f);
    setPlain (processor.apvts, "mute", 1.0f);
    setPlain (processor.apvts, "on", 1.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("on")->load(), 1.0f);
}
