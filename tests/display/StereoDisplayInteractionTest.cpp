/*
 * Drives the display's mouse handlers with hand-made events and checks what reaches the processor.
 * Parameter changes are read from a log of host gestures, while solo and focus are plain values on
 * the processor and leave no entry of their own there. Positions come from the display's own
 * geometry, so a test asks for a handle or a band and not for a fixed pixel. Tests that prepare
 * parameters first clear the log afterwards, so that it holds only what the mouse caused.
 */
#include "EditorHarness.h"
#include "display/StereoDisplay.h"
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Events = std::vector<std::string>;

    class StereoDisplayInteraction : public ::testing::Test
    {
    protected:
        // Several tests count on this size: its plot runs from y 16 to 224, so 208 pixels of
        // travel stand for the width range of 200 points.
        void SetUp() override { display.setSize (724, 250); }

        // Builds an event in the display's own coordinates. The press position and the dragged
        // flag are passed in because no real mouse source tracks them here.
        juce::MouseEvent event (juce::Point<float> at, juce::Point<float> downAt, int clicks, bool dragged)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &display, &display, now, downAt, now, clicks, dragged);
        }

        void press (juce::Point<float> at, int clicks = 1)
        {
            // Kept for the drags and the release that follow, whose events must carry the place
            // where the button went down.
            pressedAt = at;
            display.mouseDown (event (at, at, clicks, false));
        }

        // A drag to the press point itself is reported as not having moved, as for a mouse held
        // still.
        void drag (juce::Point<float> to) { display.mouseDrag (event (to, pressedAt, 1, to != pressedAt)); }

        void release (juce::Point<float> at, int clicks = 1)
        {
            display.mouseUp (event (at, pressedAt, clicks, at != pressedAt));
        }

        void click (juce::Point<float> at, int clicks = 1)
        {
            press (at, clicks);
            release (at, clicks);
        }

        // In the order the framework delivers a double-click: the second release comes first.
        void doubleClick (juce::Point<float> at)
        {
            click (at, 1);
            click (at, 2);
            // By now both clicks have run their full press and release, so whatever they did to
            // the focus or a button has already happened.
            display.mouseDoubleClick (event (at, at, 2, false));
        }

        void set (const char* id, float plainValue) { editortest::setPlain (processor.apvts, id, plainValue); }

        // What the host log records for one parameter: "begin", "set" or "end" and its index.
        std::string ev (const char* what, const char* id)
        {
            return std::string (what) + " " + std::to_string (editortest::parameterIndex (processor.apvts, id));
        }

        float value (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

        // Where a crossover is drawn, through the same geometry the display paints with.
        float handleX (int k) { return display.geometry().xOf (display.geometry().edges[(size_t) k + 1]); }
        float bandCentreX (int band) { return display.geometry().bandCentre (band); }

        // Declared before the display and the log because both are built on it, and so destroyed
        // after them.
        StereoProcessor processor;
        StereoDisplay display { processor };
        editortest::GestureLog host { processor };
        juce::Point<float> pressedAt;
    };
}

TEST_F (StereoDisplayInteraction, DraggingAHandleMovesItsCrossoverInsideOneGesture)
{
    const float x = handleX (1);
    // The press is 3 pixels off the handle on purpose. The crossover goes to the pointer and keeps
    // no such offset: 3 pixels are a factor of about 1.047 on this axis, which would miss 2000 by
    // some 90 Hz.
    press ({ x + 3.0f, 150.0f });
    drag ({ x + 3.0f, 150.0f });
    drag ({ display.geometry().xOf (2000.0f), 180.0f });
    release ({ display.geometry().xOf (2000.0f), 180.0f });

    // Two drags give two sets, although the first one never left the press point.
    EXPECT_EQ (host.events, (Events { ev ("begin", "x2"), ev ("set", "x2"), ev ("set", "x2"), ev ("end", "x2") }));
    EXPECT_NEAR (value ("x2"), 2000.0f, 1.0f);
}

TEST_F (StereoDisplayInteraction, FarLeftAndFarRightDragsEndAtTheParameterRange)
{
    // The axis starts at 20 Hz and ends at 20 kHz, yet the drags stop at 40 and 12000: the
    // parameters' own ranges are the limit, not the edge of the plot.
    press ({ handleX (0), 150.0f });
    drag ({ -500.0f, 150.0f });
    release ({ -500.0f, 150.0f });
    EXPECT_FLOAT_EQ (value ("x1"), 40.0f);

    press ({ handleX (2), 150.0f });
    drag ({ 5000.0f, 150.0f });
    release ({ 5000.0f, 150.0f });
    EXPECT_FLOAT_EQ (value ("x3"), 12000.0f);
}

TEST_F (StereoDisplayInteraction, CrossoverDragsKeepNoDistanceFromTheirNeighbours)
{
    press ({ handleX (0), 150.0f });
    drag ({ display.geometry().xOf (400.0f), 150.0f });
    release ({ display.geometry().xOf (400.0f), 150.0f });

    EXPECT_NEAR (value ("x1"), 400.0f, 1.0f);
    // Moving x1 writes x1 alone, and the neighbour is not pushed along.
    EXPECT_FLOAT_EQ (value ("x2"), 1000.0f);
}

TEST_F (StereoDisplayInteraction, CloseHandlesGoToTheLowerNumberedCrossover)
{
    // A narrow display puts x1 and the spaced-out x2 within a few pixels of each other.
    display.setSize (300, 250);
    // The edges are drawn at 400 and 600 Hz, which is about 27 pixels apart at full size and under
    // 4 here.
    set ("x1", 400.0f);
    set ("x2", 300.0f);
    ASSERT_LT (std::abs (handleX (1) - handleX (0)), 4.0f);
    host.events.clear();

    // The midpoint is equally far from both handles, so only the tie rule decides. A press without
    // a drag opens and closes the gesture with no set between.
    press ({ (handleX (0) + handleX (1)) / 2.0f, 150.0f });
    release ({ (handleX (0) + handleX (1)) / 2.0f, 150.0f });
    EXPECT_EQ (host.events, (Events { ev ("begin", "x1"), ev ("end", "x1") }));
}

TEST_F (StereoDisplayInteraction, ButtonsWinOverHandlesBelowThem)
{
    // Band 1 is narrow enough that its solo button covers the x1 handle; band 0's bypass
    // button reaches over the same handle when x1 is at its lowest.
    set ("x1", 400.0f);
    // Band 1 is drawn from 400 to 600 Hz, about 27 pixels wide. Its solo button sits around 13
    // pixels left of the centre, which is almost exactly on the x1 handle.
    set ("x2", 300.0f);
    ASSERT_TRUE (display.geometry().soloButton (1).contains (handleX (0), 44.0f));
    host.events.clear();

    press ({ handleX (0), 44.0f });
    drag ({ handleX (0) - 100.0f, 44.0f });
    release ({ handleX (0) - 100.0f, 44.0f });
    // Solo is not a host parameter, so the log stays empty. An entry for x1 would mean that the
    // drag had reached the handle under the button.
    EXPECT_EQ (processor.soloBand.load(), 1);
    EXPECT_TRUE (host.events.empty());

    set ("x1", 40.0f);
    ASSERT_TRUE (display.geometry().bypassButton (0).contains (handleX (0), 44.0f));
    host.events.clear();
    press ({ handleX (0), 44.0f });
    drag ({ handleX (0) + 100.0f, 44.0f });
    release ({ handleX (0) + 100.0f, 44.0f });
    EXPECT_EQ (host.events, (Events { ev ("begin", "byp1"), ev ("set", "byp1"), ev ("end", "byp1") }));
    EXPECT_FLOAT_EQ (value ("byp1"), 1.0f);
    EXPECT_FLOAT_EQ (value ("x1"), 40.0f);
}

TEST_F (StereoDisplayInteraction, SoloAndBypassButtonsToggle)
{
    // At this height, 13 pixels left of a band's centre hits its solo button and 13 pixels right
    // its bypass button.
    const juce::Point<float> solo2 { bandCentreX (2) - 13.0f, 44.0f };
    const juce::Point<float> bypass3 { bandCentreX (3) + 13.0f, 44.0f };

    click (solo2);
    EXPECT_EQ (processor.soloBand.load(), 2);
    // One band at most is soloed: another band's button takes the solo over, and the same button
    // again returns it to -1.
    click ({ bandCentreX (0) - 13.0f, 44.0f });
    EXPECT_EQ (processor.soloBand.load(), 0);
    click ({ bandCentreX (0) - 13.0f, 44.0f });
    EXPECT_EQ (processor.soloBand.load(), -1);

    // Bands count from 0 and parameter ids from 1, so band 3 is "byp4".
    click (bypass3);
    EXPECT_FLOAT_EQ (value ("byp4"), 1.0f);
    click (bypass3);
    EXPECT_FLOAT_EQ (value ("byp4"), 0.0f);

    // A double-click on a button toggles it once per press and touches no width.
    host.events.clear();
    doubleClick (bypass3);
    EXPECT_FLOAT_EQ (value ("byp4"), 0.0f);
    const Events toggle { ev ("begin", "byp4"), ev ("set", "byp4"), ev ("end", "byp4") };
    Events twice = toggle;
    twice.insert (twice.end(), toggle.begin(), toggle.end());
    EXPECT_EQ (host.events, twice);
    EXPECT_EQ (processor.focusBand.load(), -1);
}

TEST_F (StereoDisplayInteraction, AClickFocusesABandAndADragOnlyChangesItsWidth)
{
    const juce::Point<float> inBand2 { bandCentreX (2), 150.0f };

    click (inBand2);
    EXPECT_EQ (processor.focusBand.load(), 2);
    // The press opens the width gesture before it is known whether a drag follows, so a plain
    // click leaves an empty one.
    EXPECT_EQ (host.events, (Events { ev ("begin", "w3"), ev ("end", "w3") }));
    click (inBand2);
    EXPECT_EQ (processor.focusBand.load(), -1);

    host.events.clear();
    press (inBand2);
    drag (inBand2 + juce::Point<float> (0.0f, -52.0f));
    release (inBand2 + juce::Point<float> (0.0f, -52.0f));
    // The release of a real drag must not count as a click, or each width change would also switch
    // the focus.
    EXPECT_EQ (processor.focusBand.load(), -1);
    EXPECT_EQ (host.events, (Events { ev ("begin", "w3"), ev ("set", "w3"), ev ("end", "w3") }));
    EXPECT_FLOAT_EQ (value ("w3"), 150.0f); // a quarter of the 208-pixel plot is 50 points
}

TEST_F (StereoDisplayInteraction, WidthDragsAreRelativeToThePressAndStopAt0And200)
{
    const juce::Point<float> inBand0 { bandCentreX (0), 150.0f };
    set ("w1", 150.0f);

    press (inBand0);
    // 104 pixels are half the plot, or 100 points, so 150 falls to 50. The pointer is then at y
    // 254, below the plot, where an absolute reading could not give 50.
    drag (inBand0 + juce::Point<float> (0.0f, 104.0f));
    EXPECT_FLOAT_EQ (value ("w1"), 50.0f);
    drag (inBand0 + juce::Point<float> (0.0f, 1000.0f));
    EXPECT_FLOAT_EQ (value ("w1"), 0.0f);
    drag (inBand0 + juce::Point<float> (0.0f, -1000.0f));
    EXPECT_FLOAT_EQ (value ("w1"), 200.0f);
    release (inBand0 + juce::Point<float> (0.0f, -1000.0f));
}

TEST_F (StereoDisplayInteraction, ADoubleClickResetsTheWidthAndTheFocus)
{
    const juce::Point<float> inBand1 { bandCentreX (1), 150.0f };
    set ("w2", 37.0f);
    // The focus starts on a different band, so -1 at the end shows it was cleared and not handed
    // back.
    processor.focusBand = 3;

    doubleClick (inBand1);
    EXPECT_FLOAT_EQ (value ("w2"), 100.0f);
    EXPECT_EQ (processor.focusBand.load(), -1);
}

TEST_F (StereoDisplayInteraction, TheMarginsBesideTheBandsGrabHandlesButNeverWidths)
{
    // Full size: nothing lies within reach of the margins.
    for (const float x : { 255.0f, 714.0f })
    {
        host.events.clear();
        press ({ x, 150.0f });
        drag ({ x, 50.0f });
        release ({ x, 50.0f });
        EXPECT_TRUE (host.events.empty()) << x;
        EXPECT_EQ (processor.focusBand.load(), -1);
    }

    // Narrow: the end handles come within 5 pixels of the margins.
    display.setSize (300, 250);
    set ("x1", 40.0f);
    set ("x3", 12000.0f);
    // Taken after the resize and both sets, since the handle positions depend on all three.
    const auto geo = display.geometry();
    host.events.clear();
    click ({ geo.bandLeft - 1.0f, 150.0f });
    click ({ geo.bandLeft + geo.bandWidth + 2.0f, 150.0f });
    EXPECT_EQ (host.events, (Events { ev ("begin", "x1"), ev ("end", "x1"), ev ("begin", "x3"), ev ("end", "x3") }));
}

TEST_F (StereoDisplayInteraction, PressesOutsideTheBandsDoNothing)
{
    // The points are the scope's centre, a spot above the plot's top at 16, and its bottom edge at
    // 224, which no longer belongs to a band.
    for (const auto p : { juce::Point<float> (128.0f, 112.0f), juce::Point<float> (400.0f, 10.0f),
                          juce::Point<float> (400.0f, 224.0f) })
    {
        press (p);
        drag (p + juce::Point<float> (0.0f, -40.0f));
        release (p + juce::Point<float> (0.0f, -40.0f));
        display.mouseDoubleClick (event (p, p, 2, false));
    }
    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (processor.focusBand.load(), -1);
    EXPECT_EQ (processor.soloBand.load(), -1);
}

TEST_F (StereoDisplayInteraction, TheCursorShowsWhatADragWouldDo)
{
    const auto cursorAt = [this] (juce::Point<float> p) {
        // The cursor is chosen in the move handler, so a move has to come before it is read.
        display.mouseMove (event (p, p, 0, false));
        return display.getMouseCursor();
    };

    // Being 4 pixels off the handle still counts as on it, so the sideways cursor wins over the
    // band's vertical one.
    EXPECT_TRUE (cursorAt ({ handleX (1) + 4.0f, 150.0f }) == juce::MouseCursor::LeftRightResizeCursor);
    EXPECT_TRUE (cursorAt ({ bandCentreX (2), 150.0f }) == juce::MouseCursor::UpDownResizeCursor);
    EXPECT_TRUE (cursorAt ({ 128.0f, 112.0f }) == juce::MouseCursor::NormalCursor);
    EXPECT_TRUE (cursorAt ({ bandCentreX (2), 230.0f }) == juce::MouseCursor::NormalCursor);
}
