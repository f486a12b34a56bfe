/*
 * Checks how one slot string, the notation an editor's layout is written in, is taken apart into a
 * kind, texts, ids and group flags. The first test runs a table through the parser and compares
 * its fields, the second looks at the ids of a reset slot, and the third asks which slots take up
 * a cell.
 */
#include "qv/Slot.h"

#include <gtest/gtest.h>

using Kind = qv::Slot::Kind;

TEST (Slot, ReadsEveryKindOfSlot)
{
    struct Case
    {
        const char* slot;
        Kind kind;
        const char* text;
        const char* paramId;
        const char* statusId;
        juce::juce_wchar marker;
        bool opens, closes;
    };
    // A bracket at either end only sets a group flag, one leading marker is split off, and the
    // first ">" separates the parameter from its status. So "[?gain>a>b]" opens and closes a
    // group, has the marker "?", the parameter "gain" and the status "a>b". An underscore is a
    // spacer only when it stands alone.
    const Case cases[] = {
        { "#Bands", Kind::section, "Bands", "", "", 0, false, false },
        { "!bypass", Kind::power, "", "bypass", "", 0, false, false },
        { "_", Kind::spacer, "", "", "", 0, false, false },
        { "*Reset", Kind::reset, "Reset", "", "", 0, false, false },
        { "w1", Kind::parameter, "", "w1", "", 0, false, false },
        { "=phase", Kind::parameter, "", "phase", "", '=', false, false },
        { "~mode", Kind::parameter, "", "mode", "", '~', false, false },
        { "|out", Kind::parameter, "", "out", "", '|', false, false },
        { "?gain", Kind::parameter, "", "gain", "", '?', false, false },
        { "?=gain", Kind::parameter, "", "=gain", "", '?', false, false }, // one marker only
        { "[gain>byp1", Kind::parameter, "", "gain", "byp1", 0, true, false },
        { "[?gain>a>b]", Kind::parameter, "", "gain", "a>b", '?', true, true },
        { "mono]", Kind::parameter, "", "mono", "", 0, false, true },
        { "__", Kind::parameter, "", "__", "", 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        const auto s = qv::Slot::parse (c.slot);
        EXPECT_EQ (s.kind, c.kind);
        EXPECT_EQ (s.text, c.text);
        EXPECT_EQ (s.paramId, c.paramId);
        EXPECT_EQ (s.statusId, c.statusId);
        EXPECT_EQ (s.marker, c.marker);
        EXPECT_EQ (s.opensGroup, c.opens);
        EXPECT_EQ (s.closesGroup, c.closes);
    }
}

TEST (Slot, ResetSlotListsItsIdsAsWritten)
{
    const auto s = qv::Slot::parse ("*Reset all:w1, w2,nope");
    // The caption ends at the colon. The ids are split at commas without trimming, so " w2" keeps
    // its space.
    EXPECT_EQ (s.text, "Reset all");
    EXPECT_EQ (s.resets, juce::StringArray ({ "w1", " w2", "nope" }));

    EXPECT_TRUE (qv::Slot::parse ("*Reset").resets.isEmpty());
}

TEST (Slot, OnlySectionAndPowerSlotsTakeNoCell)
{
    EXPECT_FALSE (qv::Slot::takesCell ("#Title"));
    EXPECT_FALSE (qv::Slot::takesCell ("!bypass"));
    for (const auto* slot : { "_", "*R:x", "w1", "[w1", "|out" })
        EXPECT_TRUE (qv::Slot::takesCell (slot)) << slot;
}
