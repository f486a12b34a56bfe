#include "EditorHarness.h"

#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace editortest;
using Rect = juce::Rectangle<int>;

TEST (EditorTimer, MeterRisesAtOnceAndFallsSmoothly)
{
    TestProcessor processor;
    std::vector<float> readings { 0.2f, 0.9f, 0.2f, 0.2f, 0.2f, -0.3f, std::numeric_limits<float>::quiet_NaN(), 0.1f };
    size_t next = 0;
    MeterFeed feed;
    feed.source = [&] { return readings[next++]; };
    auto editor = makeEditor (processor, processor.apvts, {}, feed);

    EXPECT_FLOAT_EQ (editor->getMeterValue(), 0.0f);
    const float shown[] = { 0.2f, 0.9f, 0.76f, 0.648f, 0.5584f, 0.44672f, 0.357376f, 0.3059008f };
    for (float expected : shown)
    {
        editor->timerCallback();
        EXPECT_NEAR (editor->getMeterValue(), expected, 1e-5f) << "tick " << next;
    }
    EXPECT_EQ (next, readings.size());
}

TEST (EditorTimer, RepaintsTheMeterEveryTickAndTheHeaderUntilANewLatencyIsDrawn)
{
    StereoProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, pluginSlots());
    editor->setVisible (true);
    auto* recorder = new RepaintRecorder();
    editor->setCachedComponentImage (recorder);

    // The meter's region reaches 6 px past the right edge; the component clips it to itself.
    const Rect meter = Rect (912, 44, 82, 512).getIntersection (editor->getLocalBounds());
    const Rect header (0, 0, 988, 48);
    auto tick = [&] {
        recorder->areas.clear();
        editor->timerCallback();
        return recorder->areas;
    };
    auto drawn = [&] (Rect clip = Rect (0, 0, 988, 560)) {
        juce::Image image (juce::Image::ARGB, 988, 560, true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        editor->paint (g);
    };

    // Nothing has been drawn yet, so the header is still owed.
    EXPECT_EQ (tick(), (std::vector<Rect> { header, meter }));
    drawn();
    EXPECT_EQ (tick(), (std::vector<Rect> { meter }));

    processor.setLatencySamples (256);
    EXPECT_EQ (tick(), (std::vector<Rect> { header, meter }));
    EXPECT_EQ (tick(), (std::vector<Rect> { header, meter }));
    drawn();
    EXPECT_EQ (tick(), (std::vector<Rect> { meter }));

    // The display and the meter repaint their own regions many times a second: such a paint
    // does not show a new latency, so the header stays owed until one covers the readout.
    processor.setLatencySamples (0);
    drawn (Rect (192, 50, 724, 250));
    drawn (meter);
    EXPECT_EQ (tick(), (std::vector<Rect> { header, meter }));
    drawn (header);
    EXPECT_EQ (tick(), (std::vector<Rect> { meter }));

    editor->setCachedComponentImage (nullptr);
}
