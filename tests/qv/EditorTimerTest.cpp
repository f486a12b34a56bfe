/*
 * Drives the meter by calling the timer callback by hand, one scripted reading per tick, so the
 * ballistics are checked without waiting for real time.
 */
#include "EditorHarness.h"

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
    // A higher reading is taken at once; a lower one closes a fifth of the gap: 0.9 - 0.2 * (0.9 -
    // 0.2) = 0.76. The negative and NaN readings count as 0, so 0.5584 falls to 0.8 * 0.5584 =
    // 0.44672.
    const float shown[] = { 0.2f, 0.9f, 0.76f, 0.648f, 0.5584f, 0.44672f, 0.357376f, 0.3059008f };
    for (float expected : shown)
    {
        editor->timerCallback();
        EXPECT_NEAR (editor->getMeterValue(), expected, 1e-5f) << "tick " << next;
    }
    EXPECT_EQ (next, readings.size());
}
