/*
 * Pins down the pixel positions of each kind of control inside its grid cell, and what happens
 * when the editor is smaller than its contents. The expected numbers are written out, so a change
 * to any offset shows up here.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

using namespace editortest;
using Rect = juce::Rectangle<int>;

TEST (EditorLayout, EachControlKindSitsAtItsPlaceInTheCell)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "abc", "gain>on", "[gain", "on]", "|level", "*R:gain" });
    // Cells start at X = 190 + 104 k, Y = 48; the control under the label starts at M = 66.
    auto& combo = *editor->controls[0];
    // 6 pixels in from each side of the 104-pixel cell. Combo box and switch share the centre line
    // y = 118: 105 + 13 and 104 + 14.
    EXPECT_EQ (combo.combo->getBounds(), Rect (196, 105, 92, 26));
    EXPECT_EQ (combo.label.getBounds(), Rect (190, 82, 104, 18));

    auto& status = *editor->controls[1];
    EXPECT_EQ (status.slider->getBounds(), Rect (294, 66, 104, 84));
    EXPECT_EQ (status.button->getBounds(), Rect (308, 150, 76, 20));

    auto& groupedSwitch = *editor->controls[3];
    EXPECT_EQ (groupedSwitch.button->getBounds(), Rect (512, 104, 84, 28));
    EXPECT_EQ (groupedSwitch.label.getBounds(), Rect (502, 82, 104, 18));

    EXPECT_EQ (editor->controls[4]->slider->getBounds(), Rect (606, 66, 104, 188));

    auto& reset = *editor->controls[5];
    EXPECT_EQ (reset.button->getBounds(), Rect (716, 104, 92, 28));
}

TEST (EditorLayout, ASmallEditorKeepsItsOffsetsAndShrinksTheMeterToNothing)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "gain" });
    editor->setSize (150, 40);

    // No room is left, so width and height stop at 0 instead of going negative.
    EXPECT_EQ (editor->getMeterBounds(), Rect (174, 58, 0, 0));
    EXPECT_EQ (editor->controls[0]->label.getBounds(), Rect (150, 40, 104, 18));
}
