/*
 * Renders the display into an image and samples single pixels at places computed from its
 * geometry. State is set up first, through parameters, processor values or the scope ring, and
 * then one render shows it. A render also moves the scope's level, so the number of renders
 * matters wherever the scope's scale is checked.
 */
#include "EditorHarness.h"
#include "display/StereoDisplay.h"
#include "plugin/StereoProcessor.h"
#include "qv/Palette.h"

#include <gtest/gtest.h>

namespace
{
    class StereoDisplayPaint : public ::testing::Test
    {
    protected:
        void SetUp() override { display.setSize (724, 250); }

        juce::Image render() { return editortest::render (display); }
        void set (const char* id, float plainValue) { editortest::setPlain (processor.apvts, id, plainValue); }

        // Stands in for the audio thread, the only writer of what the display shows.
        template <typename Value>
        static std::atomic<Value>& published (const std::atomic<Value>& value)
        {
            // Writing through the cast is defined only as long as the atomic behind the reference
            // was not itself declared const.
            return const_cast<std::atomic<Value>&> (value);
        }

        static juce::Colour at (const juce::Image& image, float x, float y)
        {
            // Picks the pixel that covers the point. Flooring keeps -0.5 outside the image at -1,
            // where a bare cast would give 0.
            return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
        }

        // Counts pixels within 23 steps of the colour in red, green and blue, ignoring alpha. The
        // area is widened to whole pixels first, so partly covered ones count too.
        static int countNear (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour)
        {
            int count = 0;
            const auto pixels = area.getSmallestIntegerContainer();
            for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    if (std::abs (c.getRed() - colour.getRed()) < 24 && std::abs (c.getGreen() - colour.getGreen()) < 24
                        && std::abs (c.getBlue() - colour.getBlue()) < 24)
                        ++count;
                }
            return count;
        }

        // Cyan, possibly half-covered by an antialiased edge.
        static bool isCyan (juce::Colour c) { return c.getGreen() > 0x80 && c.getBlue() > 0x70 && c.getRed() < 0x40; }

        StereoProcessor processor;
        StereoDisplay display { processor };
    };
}

TEST_F (StereoDisplayPaint, DrawsThePanelAndTheScopeCircle)
{
    const auto image = render();
    const auto geo = display.geometry();

    // x 7 lies between the frame's edge at 2 and the content's start at 12, so only the panel
    // colour can be there.
    EXPECT_EQ (image.getPixelAt (7, 125), juce::Colour (0xff090b11));
    EXPECT_EQ (image.getPixelAt (0, 125).getAlpha(), 0); // outside the rounded frame

    // The faint circle crosses the row 30 pixels below the centre here; beside it is panel.
    const float y = geo.centre.y + 30.0f;
    // Half the chord at that height: 900 is 30 squared, and the root of 98 x 98 - 900 is about
    // 93.3, which puts the crossing near x 221.3.
    const float circleX = geo.centre.x + std::sqrt (geo.radius * geo.radius - 900.0f);
    // Antialiasing may split the thin line over two pixels, so their red is added up. Bare panel
    // would give 2 x 9 = 18, and the sum must exceed 24.
    EXPECT_GT (at (image, circleX - 0.5f, y).getRed() + at (image, circleX + 0.5f, y).getRed(), 2 * 0x09 + 6);
    EXPECT_EQ (at (image, circleX - 6.0f, y), juce::Colour (0xff090b11));
    EXPECT_EQ (at (image, circleX + 6.0f, y), juce::Colour (0xff090b11));
}

TEST_F (StereoDisplayPaint, TheNewestScopeEntryIsDrawnAndTheOldestHasFaded)
{
    // Ring position 0 means the newest entry is the last one; a mono value rises straight up.
    published (processor.scopeWritePos) = 0;
    published (processor.scopeL[1023]) = 0.02f;
    published (processor.scopeR[1023]) = 0.02f;
    // The oldest entry has the opposite sign, so its dot falls below the centre and cannot hide
    // the newest one above it.
    published (processor.scopeL[0]) = -0.02f;
    published (processor.scopeR[0]) = -0.02f;

    const auto image = render();
    const auto geo = display.geometry();
    // The level is read after the render because the render has already moved it, from 0.2 to
    // about 0.185. That makes the rise 0.04 x 0.707 x 371, or roughly 10.5 pixels.
    const float scale = 0.7f * geo.radius / display.scopeLevel();
    const float rise = 0.04f * 0.707f * scale;

    const auto newest = at (image, geo.centre.x, geo.centre.y - rise);
    EXPECT_GT (newest.getRed(), 70) << "violet dot expected";
    EXPECT_GT (newest.getRed(), newest.getGreen() + 25) << "violet dot expected";
    const auto oldest = at (image, geo.centre.x, geo.centre.y + rise);
    EXPECT_LT (oldest.getRed(), 0x30) << "an entry 1023 writes old is nearly transparent";
}

TEST_F (StereoDisplayPaint, TheScopeScaleFollowsThePeakSlowlyDownToItsFloor)
{
    EXPECT_FLOAT_EQ (display.scopeLevel(), 0.2f);
    render();
    // Each render goes a tenth of the way to the peak, or to 0.05 if the scope is quieter: 0.2 -
    // 0.015 = 0.185.
    EXPECT_NEAR (display.scopeLevel(), 0.2f + (0.05f - 0.2f) * 0.1f, 1e-6f);
    for (int frame = 0; frame < 200; ++frame)
        render();
    EXPECT_NEAR (display.scopeLevel(), 0.05f, 1e-4f);

    // A negative sample in one channel is enough, as the peak goes by magnitude: 0.05 + 0.085 =
    // 0.135 after one render.
    published (processor.scopeR[77]) = -0.9f;
    render();
    EXPECT_NEAR (display.scopeLevel(), 0.05f + (0.9f - 0.05f) * 0.1f, 1e-3f);
}

TEST_F (StereoDisplayPaint, HandlesSitOnTheirCrossovers)
{
    set ("x1", 200.0f);
    set ("x2", 250.0f); // drawn at 1.5 x 200
    const auto image = render();
    const auto geo = display.geometry();
    // The middle of the plot, 16 + 104 = 120, where the handles are drawn.
    const float handleY = 16.0f + 0.5f * geo.plotHeight;

    for (const float f : { 200.0f, 300.0f, 6000.0f })
    {
        EXPECT_TRUE (isCyan (at (image, geo.xOf (f), handleY))) << f;
        EXPECT_FALSE (isCyan (at (image, geo.xOf (f) + 8.0f, handleY))) << f;
    }
    // The true 250 Hz lies about 12 pixels left of the drawn 300 Hz, far enough for the two to be
    // told apart.
    EXPECT_FALSE (isCyan (at (image, geo.xOf (250.0f), handleY)));
}

TEST_F (StereoDisplayPaint, ButtonsLightForBypassAndSolo)
{
    set ("byp2", 1.0f);
    processor.soloBand = 2;
    const auto image = render();
    const auto geo = display.geometry();

    // "byp2" belongs to band 1, as bands count from 0. The sample 3 pixels in from the left shows
    // the button's fill beside its letter.
    const auto bypass1 = geo.bypassButton (1);
    EXPECT_EQ (at (image, bypass1.getX() + 3.0f, bypass1.getCentreY()), qv::kBlue);
    EXPECT_GT (countNear (image, bypass1.reduced (3.0f), juce::Colours::white), 4) << "white B";

    const auto bypass0 = geo.bypassButton (0);
    EXPECT_EQ (at (image, bypass0.getX() + 3.0f, bypass0.getCentreY()), juce::Colour (0xff1c2230));

    const auto solo2 = geo.soloButton (2);
    EXPECT_EQ (at (image, solo2.getX() + 3.0f, solo2.getCentreY()), juce::Colour (0xffffc857));
    EXPECT_GT (countNear (image, solo2.reduced (3.0f), qv::kBg), 4) << "dark S";

    const auto solo1 = geo.soloButton (1);
    EXPECT_EQ (at (image, solo1.getX() + 3.0f, solo1.getCentreY()), juce::Colour (0xff1c2230));
}

TEST_F (StereoDisplayPaint, OutlinesOnlyTheFocusedBand)
{
    processor.focusBand = 1;
    const auto image = render();
    const auto geo = display.geometry();

    // Each sample is 2 pixels inside a band's left edge and at y 60, well above the handles at
    // 120, whose cyan would otherwise pass for an outline.
    EXPECT_TRUE (isCyan (at (image, geo.xOf (geo.edges[1]) + 2.0f, 60.0f)));
    EXPECT_FALSE (isCyan (at (image, geo.xOf (geo.edges[2]) + 2.0f, 60.0f)));
    EXPECT_FALSE (isCyan (at (image, geo.xOf (geo.edges[0]) + 2.0f, 60.0f)));
}

TEST_F (StereoDisplayPaint, WidthBarsFillThePlotInProportionToTheEffectiveWidth)
{
    set ("w1", 200.0f); // full plot
    set ("w2", 0.0f);   // nothing
    set ("mix3", 0.0f); // half, whatever the width
    set ("w3", 0.0f);
    const auto image = render();
    const auto geo = display.geometry();
    // Sampled 20 pixels left of the band's centre.
    const auto barAt = [&] (int band, float y) { return at (image, geo.bandCentre (band) - 20.0f, y); };
    const juce::Colour bandFill (0xff121723);

    // Bars grow from 224 by 104 pixels per unit of effective width. Band 0 at factor 2 reaches the
    // top at 16, and band 1 at 0 shows bare fill even at 200. Band 2 at factor 1 ends at 120,
    // between the samples at 100 and 140.
    EXPECT_NE (barAt (0, 40.0f), bandFill);
    EXPECT_EQ (barAt (1, 200.0f), bandFill);
    EXPECT_EQ (barAt (2, 100.0f), bandFill);
    EXPECT_NE (barAt (2, 140.0f), bandFill);
}
