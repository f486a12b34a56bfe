/*
 * Checks the display's layout numbers and its text and width helpers without painting anything.
 * Each geometry is built from a width, a height and three crossover frequencies, then its measures
 * are compared with values worked out by hand. The pixel positions the other display tests click
 * and sample rest on the 724 by 250 layout pinned here.
 */
#include "display/DisplayGeometry.h"
#include "display/StereoDisplay.h"

#include <gtest/gtest.h>

namespace
{
    const std::array<float, 3> defaultCrossovers { 120.0f, 1000.0f, 6000.0f };
}

TEST (DisplayGeometry, LaysOutThePanelOfThePlugInWindow)
{
    const DisplayGeometry geo (724.0f, 250.0f, defaultCrossovers);

    // The measures hang together: the inner area is the frame less 10 pixels a side, the bands
    // start 14 pixels right of the scope (12 + 232 + 14 = 258) and end at 258 + 454 = 712.
    EXPECT_EQ (geo.frame, juce::Rectangle<float> (2.0f, 2.0f, 720.0f, 246.0f));
    EXPECT_FLOAT_EQ (geo.innerWidth, 700.0f);
    EXPECT_FLOAT_EQ (geo.innerHeight, 226.0f);
    EXPECT_FLOAT_EQ (geo.scopeWidth, 232.0f);
    EXPECT_FLOAT_EQ (geo.scopeHeight, 200.0f);
    EXPECT_EQ (geo.centre, juce::Point<float> (128.0f, 112.0f));
    EXPECT_FLOAT_EQ (geo.radius, 98.0f);
    EXPECT_FLOAT_EQ (geo.bandLeft, 258.0f);
    EXPECT_FLOAT_EQ (geo.bandWidth, 454.0f);
    EXPECT_FLOAT_EQ (geo.plotHeight, 208.0f);
    EXPECT_FLOAT_EQ (geo.plotBottom, 224.0f);
}

TEST (DisplayGeometry, FrequencyAxisRunsLogarithmicallyFrom20HzTo20kHz)
{
    const DisplayGeometry geo (724.0f, 250.0f, defaultCrossovers);

    EXPECT_NEAR (geo.xOf (20.0f), 258.0f, 1e-4f);
    EXPECT_NEAR (geo.xOf (20000.0f), 712.0f, 1e-3f);
    EXPECT_NEAR (geo.xOf (632.456f), 485.0f, 1e-2f); // geometric middle of the axis
    EXPECT_NEAR (geo.frequencyAt (geo.bandLeft), 20.0f, 1e-3f);
    EXPECT_NEAR (geo.frequencyAt (geo.bandLeft + geo.bandWidth), 20000.0f, 0.1f);
    // The round trip is held to a relative error, since equal pixel steps are equal frequency
    // ratios.
    for (const float f : { 40.0f, 120.0f, 999.6f, 6000.0f, 12000.0f })
        EXPECT_NEAR (geo.frequencyAt (geo.xOf (f)), f, f * 1e-5f) << f;
}

TEST (DisplayGeometry, KeepsBandEdgesApartOnlyForDrawing)
{
    struct Case
    {
        std::array<float, 3> crossovers;
        std::array<float, 5> edges;
    };
    // A drawn edge lies at least 1.5 times above the one before it. In the last row x2 moves from
    // 300 to 1.5 x 400 = 600, and x3 is then measured from that moved edge: 1.5 x 600 = 900
    // replaces 800.
    const Case cases[] = {
        { { 120.0f, 1000.0f, 6000.0f }, { 20.0f, 120.0f, 1000.0f, 6000.0f, 20000.0f } },
        { { 400.0f, 300.0f, 2000.0f }, { 20.0f, 400.0f, 600.0f, 2000.0f, 20000.0f } },
        { { 400.0f, 300.0f, 800.0f }, { 20.0f, 400.0f, 600.0f, 900.0f, 20000.0f } },
    };
    for (const auto& c : cases)
    {
        const DisplayGeometry geo (724.0f, 250.0f, c.crossovers);
        for (size_t i = 0; i < c.edges.size(); ++i)
            EXPECT_FLOAT_EQ (geo.edges[i], c.edges[i]) << "edge " << i << " with x1 " << c.crossovers[0];
    }
}

TEST (DisplayGeometry, ASizeOfNothingGivesNoNegativeOrUndefinedMeasures)
{
    const DisplayGeometry geo (0.0f, 0.0f, defaultCrossovers);
    EXPECT_FLOAT_EQ (geo.frame.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (geo.bandWidth, 0.0f);
    EXPECT_FLOAT_EQ (geo.plotHeight, 0.0f);
    // With no width to divide by, any position reads as the low end of the axis.
    EXPECT_FLOAT_EQ (geo.frequencyAt (100.0f), 20.0f);
    EXPECT_EQ (geo.bandAt ({ 12.0f, 16.0f }), -1);
}

TEST (DisplayGeometry, CrossoverAndScaleLabels)
{
    // The form is chosen before rounding: 999.6 is still below 1000, so it gives "1000" and not
    // "1.0k".
    const std::pair<float, const char*> crossovers[] = {
        { 120.0f, "120" },
        { 40.4f, "40" },
        { 999.6f, "1000" },
        { 1000.0f, "1.0k" },
        { 6000.0f, "6.0k" },
        { 12000.0f, "12.0k" },
    };
    for (const auto& [f, text] : crossovers)
        EXPECT_EQ (StereoDisplay::crossoverLabel (f), text) << f;

    const std::pair<int, const char*> marks[] = {
        { 50, "50" },
        { 500, "500" },
        { 1000, "1k" },
        { 2000, "2k" },
        { 10000, "10k" },
    };
    for (const auto& [f, text] : marks)
        EXPECT_EQ (StereoDisplay::scaleLabel (f), text) << f;
}

TEST (DisplayGeometry, EffectiveWidthScalesWithTheMixAndIgnoresABypassedBand)
{
    struct Case
    {
        float width, mix;
        bool bypassed;
        float factor;
    };
    // The factors follow 1 + (width / 100 - 1) x mix / 100: width 150 at mix 50 gives 1 + 0.5 x
    // 0.5 = 1.25. A mix of 0 or a bypass leaves 1, whatever the width.
    const Case cases[] = {
        { 100.0f, 100.0f, false, 1.0f },
        { 0.0f, 100.0f, false, 0.0f },
        { 200.0f, 100.0f, false, 2.0f },
        { 0.0f, 0.0f, false, 1.0f },
        { 200.0f, 0.0f, false, 1.0f },
        { 150.0f, 50.0f, false, 1.25f },
        { 0.0f, 100.0f, true, 1.0f },
        { 200.0f, 100.0f, true, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (StereoDisplay::effectiveWidth (c.width, c.mix, c.bypassed), c.factor)
            << c.width << " % at mix " << c.mix << (c.bypassed ? ", bypassed" : "");
}
