/*
 * Checks when the neon backdrop is switched on, how its picture is cached and how a ribbon of
 * lines is shaped and drawn. The first two tests go through an editor and steer it with the
 * QV_NEON environment variable, which is state of the whole process and so is set by a scoped
 * helper. The ribbon tests need no editor: they ask a ribbon for points on its lines and probe an
 * image at those points.
 */
#include "EditorHarness.h"

#include "qv/NeonBackdrop.h"
#include "qv/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace editortest;

namespace
{
    // Sets or clears QV_NEON for one scope.
    struct NeonVariable
    {
        explicit NeonVariable (const char* value)
        {
            // Null removes the variable while an empty string leaves it present but empty, a
            // difference the presence test depends on. The destructor unsets it rather than
            // restoring an earlier value.
            if (value != nullptr)
                setenv ("QV_NEON", value, 1);
            else
                unsetenv ("QV_NEON");
        }
        ~NeonVariable() { unsetenv ("QV_NEON"); }
    };
}

TEST (NeonBackdrop, OnlyTheVariablesPresenceSwitchesItOn)
{
    TestProcessor processor;
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile here.
    for (const char* value : { (const char*) nullptr, "", "0", "yes" })
    {
        SCOPED_TRACE (value == nullptr ? "unset" : value);
        // Declared before the editor, the variable is set before construction and outlives the
        // editor.
        NeonVariable neon (value);
        auto editor = makeEditor (processor, processor.apvts, { "gain" });
        EXPECT_EQ (editor->hasBackdrop(), value != nullptr);
        const auto image = render (*editor);
        // The top-right corner glows violet behind the header.
        EXPECT_EQ (image.getPixelAt (360, 3) == qv::kBg, value == nullptr);
    }
}

TEST (NeonBackdrop, IsRenderedOnceAtTwiceTheSize)
{
    TestProcessor processor;
    NeonVariable neon ("");
    auto editor = makeEditor (processor, processor.apvts, { "gain", "level" });
    // The cache is filled by the first drawing, not by construction.
    EXPECT_FALSE (editor->getBackdropCache().isValid());

    const auto first = render (*editor);
    // An image is a counted handle, so this copy keeps the first pixels alive. The same pixel data
    // after the second drawing therefore means that nothing was rendered again, and not that a
    // freed address was reused.
    const auto cache = editor->getBackdropCache();
    ASSERT_TRUE (cache.isValid());
    EXPECT_EQ (cache.getWidth(), 2 * editor->getWidth());
    EXPECT_EQ (cache.getHeight(), 2 * editor->getHeight());

    const auto second = render (*editor);
    EXPECT_EQ (editor->getBackdropCache().getPixelData(), cache.getPixelData());
    EXPECT_EQ (second.getPixelAt (360, 3), first.getPixelAt (360, 3));

    // Switching the backdrop off must also release the cached picture.
    editor->setNeonBackdrop (false);
    EXPECT_FALSE (editor->getBackdropCache().isValid());
}

TEST (NeonBackdrop, RibbonLinesMeetAtBothEnds)
{
    const qv::NeonBackdrop::Ribbon ribbon { { -50.0f, 470.0f }, { 186.0f, 546.0f }, 10.0f, 0.62f, 2.5f, 6, 34.0f, 0.5f };
    for (int v = 0; v < ribbon.lines; ++v)
    {
        const float c = ribbon.lineFraction (v);
        EXPECT_EQ (ribbon.point (c, 0.0f), ribbon.start) << v;
        // The start must match exactly, while the end is computed and gets a small tolerance for
        // float rounding.
        EXPECT_LT (ribbon.point (c, 1.0f).getDistanceFrom (ribbon.end), 1e-3f) << v;
    }
    EXPECT_FLOAT_EQ (ribbon.lineFraction (5), 1.0f);
    // The lines fan out between the ends.
    EXPECT_GT (ribbon.point (0.0f, 0.5f).getDistanceFrom (ribbon.point (1.0f, 0.5f)), 20.0f);

    for (int v = 0; v < 8; ++v)
        EXPECT_EQ (qv::NeonBackdrop::Ribbon::isBright (v), v == 0 || v == 3) << v;
}

TEST (NeonBackdrop, RibbonDrawsEveryLineAndTheBandsBetween)
{
    const qv::NeonBackdrop::Ribbon ribbon { { 10.0f, 100.0f }, { 290.0f, 100.0f }, 0.0f, 1.0f, 0.3f, 6, 100.0f, 1.0f };
    // The image starts out transparent, so alpha alone tells whether the ribbon drew on a pixel.
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (image);
        ribbon.draw (g);
    }
    for (int v = 0; v < ribbon.lines; ++v)
    {
        const auto onLine = ribbon.point (ribbon.lineFraction (v), 0.5f).roundToInt();
        EXPECT_GT (image.getPixelAt (onLine.x, onLine.y).getAlpha(), 15) << v;
    }
    EXPECT_EQ (image.getPixelAt (150, 5).getAlpha(), 0);

    // Bands fill the gaps after lines 0, 2 and 4 only.
    auto between = [&] (int v) { return ((ribbon.point (ribbon.lineFraction (v), 0.5f) + ribbon.point (ribbon.lineFraction (v + 1), 0.5f)) / 2.0f).roundToInt(); };
    for (int v = 0; v + 1 < ribbon.lines; ++v)
    {
        const auto p = between (v);
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha() > 0, v % 2 == 0) << v;
    }
}
