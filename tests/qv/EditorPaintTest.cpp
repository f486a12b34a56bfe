#include "EditorHarness.h"

#include "plugin/StereoProcessor.h"
#include "qv/LatencyText.h"
#include "qv/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace editortest;

namespace
{
    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        const int d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                                  std::abs (actual.getGreen() - expected.getGreen()),
                                  std::abs (actual.getBlue() - expected.getBlue()) });
        if (d <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
    }

    juce::Colour over (juce::Colour base, juce::Colour paint, int alpha)
    {
        return base.overlaidWith (paint.withAlpha ((juce::uint8) alpha));
    }

    // Bounding box of the pixels in `area` that differ from the background.
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> ink;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! near (image.getPixelAt (x, y), qv::kBg, 0))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    }

    juce::Image paintOnly (qv::Editor& editor)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paint (g);
        return image;
    }
}

TEST (EditorPaint, LatencyReadoutRoundsAsTheHeaderShowsIt)
{
    struct Case
    {
        int samples;
        double rate;
        const char* text;
    };
    const Case cases[] = {
        { 0, 48000.0, "ZERO LATENCY" },
        { -3, 48000.0, "ZERO LATENCY" },
        { 256, 48000.0, "LATENCY 5.3 ms" },
        { 441, 44100.0, "LATENCY 10 ms" },
        { 478, 48000.0, "LATENCY 10.0 ms" }, // 9.958 ms: one decimal, chosen before rounding
        { 100, 0.0, "LATENCY 0.0 ms" },
        { 21, 2000.0, "LATENCY 10 ms" }, // 10.5: halves go to the even neighbour
        { 23, 2000.0, "LATENCY 12 ms" }, // 11.5
        { 6144, 44100.0, "LATENCY 139 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qv::latencyText (c.samples, c.rate), c.text) << c.samples << " @ " << c.rate;
}

TEST (EditorPaint, PluginEditorDrawsBackgroundLogoTitleAndMeter)
{
    StereoProcessor processor;
    MeterFeed feed;
    feed.source = [] { return 0.5f; };
    feed.title = "Daredo";
    feed.label = "Corr";
    auto editor = makeEditor (processor, processor.apvts, pluginSlots(), feed);
    editor->timerCallback();
    const auto image = render (*editor);

    if (const auto* path = std::getenv ("QV_EDITOR_SNAPSHOT"))
    {
        const juce::File file (path);
        file.deleteFile();
        if (auto stream = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *stream);
    }

    EXPECT_TRUE (near (image.getPixelAt (950, 20), qv::kBg, 0));
    EXPECT_TRUE (near (image.getPixelAt (600, 200), qv::kBg, 0));
    // The knobs' value boxes take the editor's colours: no outline around "w1"'s box at (204, 404, 76, 18).
    EXPECT_TRUE (near (image.getPixelAt (204, 410), qv::kBg, 0));

    // The square logo is scaled to the left column's width and centred in its height.
    const auto logoInk = inkBounds (image, { 0, 0, 190, 560 });
    EXPECT_FALSE (logoInk.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (12, 197, 166, 166).contains (logoInk)) << logoInk.toString();

    // The title in cyan at the left of the header band.
    int titlePixels = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 198; x < 300; ++x)
            titlePixels += near (image.getPixelAt (x, y), qv::kCyan, 30) ? 1 : 0;
    EXPECT_GT (titlePixels, 20);

    // Half-full meter: the bar hangs 234 px from the panel's top, the panel continues below it.
    EXPECT_TRUE (near (image.getPixelAt (953, 100), qv::kCyan));
    EXPECT_TRUE (near (image.getPixelAt (953, 296), qv::kCyan));
    EXPECT_TRUE (near (image.getPixelAt (953, 306), qv::kPanel));
    EXPECT_TRUE (near (image.getPixelAt (953, 500), qv::kPanel));
    EXPECT_TRUE (near (image.getPixelAt (938, 300), qv::kBg, 0));
    EXPECT_TRUE (near (image.getPixelAt (968, 300), qv::kBg, 0));
    EXPECT_FALSE (inkBounds (image, { 918, 48, 70, 16 }).isEmpty());  // value text
    EXPECT_FALSE (inkBounds (image, { 918, 536, 70, 16 }).isEmpty()); // caption
}

TEST (EditorPaint, MeterTextSplitsIntoValueAboveAndCaptionBelow)
{
    TestProcessor processor;
    auto meterAreas = [&processor] (std::function<juce::String()> text, juce::String label) {
        MeterFeed feed;
        feed.text = std::move (text);
        feed.label = std::move (label);
        auto editor = makeEditor (processor, processor.apvts, {}, feed);
        const auto m = editor->getMeterBounds();
        const auto image = paintOnly (*editor);
        return std::make_pair (image.getClippedImage ({ m.getX() - 24, m.getY() - 18, m.getWidth() + 48, 16 }).createCopy(),
                               image.getClippedImage ({ m.getX() - 24, m.getBottom() + 2, m.getWidth() + 48, 16 }).createCopy());
    };
    auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto split = meterAreas ([] { return juce::String ("+0.5\nCorr"); }, "Other");
    const auto whole = meterAreas ([] { return juce::String ("+0.5"); }, "Corr");
    const auto other = meterAreas ([] { return juce::String ("+0.5"); }, "Other");
    const auto decibels = meterAreas ({}, "Corr");
    EXPECT_TRUE (same (split.first, whole.first));
    EXPECT_TRUE (same (split.second, whole.second));
    EXPECT_FALSE (same (split.second, other.second));
    EXPECT_FALSE (same (decibels.first, whole.first)); // "-0.0 dB" without a text source
}

TEST (EditorPaint, SectionHeaderDrawsItsRule)
{
    TestProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, { "#Head", "gain", "gain", "gain" });
    const auto image = render (*editor);
    // Rule at (196, 48 + 23) across the three columns less 12 px.
    EXPECT_TRUE (near (image.getPixelAt (400, 71), over (qv::kBg, qv::kCyan, 0x59)));
    EXPECT_TRUE (near (image.getPixelAt (495, 71), over (qv::kBg, qv::kCyan, 0x59)));
    EXPECT_TRUE (near (image.getPixelAt (497, 71), qv::kBg, 0));
    EXPECT_TRUE (near (image.getPixelAt (400, 73), qv::kBg, 0));
    EXPECT_FALSE (inkBounds (image, { 196, 48, 100, 22 }).isEmpty()); // "HEAD"
}

TEST (EditorPaint, GroupOutlineNarrowsPastAKnobOnlyWhenSwitchesFollow)
{
    TestProcessor processor;
    const auto fill = over (qv::kBg, qv::kCyan, 0x08);
    struct Case
    {
        juce::StringArray slots;
        bool narrowed;
    };
    const Case cases[] = {
        { { "[gain", "on]" }, true },
        { { "[gain", "level]" }, false },
        { { "[on", "on]" }, false },
        { { "[gain", "level>on]" }, false }, // a status knob is no switch
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slots.joinIntoString (" "));
        auto editor = makeEditor (processor, processor.apvts, c.slots);
        const auto image = paintOnly (*editor);
        EXPECT_TRUE (near (image.getPixelAt (200, 60), fill, 1));
        EXPECT_TRUE (near (image.getPixelAt (385, 76), fill, 1));
        // Above the switch band (which starts at y 72) the narrowed outline leaves the background bare.
        EXPECT_TRUE (near (image.getPixelAt (385, 60), c.narrowed ? qv::kBg : fill, 1));
        // The stroke along the top edge.
        EXPECT_FALSE (near (image.getPixelAt (250, 47), fill, 1));
        EXPECT_TRUE (near (image.getPixelAt (250, 44), qv::kBg, 0));
    }
}
