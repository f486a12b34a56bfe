/*
 * Checks the latency wording and the pixels an editor paints for its meter texts, section headings
 * and group outlines. The editor tests build a fresh editor from a list of slot strings or a meter
 * feed, draw it into an image and probe single pixels at fixed coordinates. Expected colours are
 * composed from the palette, so a palette change carries through, while a layout change means
 * working out the coordinates again.
 */
#include "EditorHarness.h"

#include "qv/LatencyText.h"
#include "qv/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace editortest;

namespace
{
    // Replaces the paint's own alpha with the given one, 0 to 255, before compositing, so 0x59
    // lays the paint over the base at 89/255, about 35 %.
    juce::Colour over (juce::Colour base, juce::Colour paint, int alpha)
    {
        return base.overlaidWith (paint.withAlpha ((juce::uint8) alpha));
    }

    // Calls the editor's paint directly, which leaves its child components out: a knob or button
    // lying over a probed pixel cannot hide what the editor itself drew there.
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
    // Zero or negative samples give the fixed wording. Otherwise the time is samples * 1000 /
    // rate: 256 at 48000 is 5.33 ms and keeps one decimal, while 6144 at 44100 is 139.3 ms and
    // shows none. A rate of 0 must give 0.0 and not a division by zero.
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

TEST (EditorPaint, MeterTextSplitsIntoValueAboveAndCaptionBelow)
{
    TestProcessor processor;
    // Builds an editor for one feed and cuts out two strips 16 px high, one ending 2 px above the
    // meter and one starting 2 px below it. Both reach 24 px past the meter on either side to take
    // in text wider than the meter.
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

    // The part after the line break must win over the feed's label, so "Corr" appears although the
    // label says "Other". The third feed proves that the label does change the lower strip;
    // without it, two blank strips would also compare equal.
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
    // Columns 495 and 497 bracket the right end of the rule, and row 73 below shows that the line
    // is thin.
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
    // Narrowing takes a knob followed by a switch inside one group; two knobs, or two switches,
    // keep the full outline.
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
        // These two points lie inside the outline in both shapes, the second one in the switch
        // band, so they must be filled in every case.
        EXPECT_TRUE (near (image.getPixelAt (200, 60), fill, 1));
        EXPECT_TRUE (near (image.getPixelAt (385, 76), fill, 1));
        // Above the switch band (which starts at y 72) the narrowed outline leaves the background bare.
        EXPECT_TRUE (near (image.getPixelAt (385, 60), c.narrowed ? qv::kBg : fill, 1));
        // The stroke along the top edge.
        EXPECT_FALSE (near (image.getPixelAt (250, 47), fill, 1));
        EXPECT_TRUE (near (image.getPixelAt (250, 44), qv::kBg, 0));
    }
}
