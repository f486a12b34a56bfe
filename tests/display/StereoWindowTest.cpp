/*
 * Opens the plug-in's window as a host would and checks its layout, stored scale, colours, meter
 * mapping, clean closing and scaled drawing. The fixture owns one processor, and open() asks it
 * for an editor, then finds the nested components from the outside in. Those pointers are null
 * until open() has run and again after close(), so a test opens the window before it looks at any
 * of them. What the window should show from the start, such as a stored scale or a soloed band, is
 * set before open().
 */
#include "EditorHarness.h"
#include "display/HistoryView.h"
#include "display/SignalColours.h"
#include "display/StereoDisplay.h"
#include "display/StereoWindow.h"
#include "plugin/StereoProcessor.h"
#include "qv/ScaledEditor.h"

#include <gtest/gtest.h>

namespace
{
    // Looks at direct children only and returns the first of the type, or null. A nested component
    // is therefore reached one level at a time, as open() does.
    template <typename Type>
    Type* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* found = dynamic_cast<Type*> (child))
                return found;
        return nullptr;
    }

    class StereoWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Stereo in and out, in blocks of 512 to match the buffers processNoise() passes.
            processor.setPlayConfigDetails (2, 2, 48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
        }

        // Runs even after a failed ASSERT has ended the test, so the editor is gone before the
        // processor member it belongs to is destroyed.
        void TearDown() override { close(); }

        void open()
        {
            host = processor.createEditorIfNeeded();
            ASSERT_NE (host, nullptr);
            // Each search starts from the component found before it, so the ASSERT between them
            // keeps a null from being dereferenced.
            window = findChild<StereoWindow> (*host);
            ASSERT_NE (window, nullptr);
            editor = findChild<qv::Editor> (*window);
            ASSERT_NE (editor, nullptr);
            display = findChild<StereoDisplay> (*editor);
            ASSERT_NE (display, nullptr);
        }

        // As a host closes a window.
        void close()
        {
            // Tests that close the window themselves reach this again from TearDown().
            if (host == nullptr)
                return;
            // The processor has to let go of its active editor before the delete; otherwise it
            // would keep a dangling pointer and hand it out at the next open().
            processor.editorBeingDeleted (host);
            delete host;
            host = nullptr;
        }

        void processNoise (int blocks)
        {
            // The fixed seed gives the same noise at every call, with samples from -0.5 to just
            // under 0.5, drawn separately for each channel.
            juce::Random random (7);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);
                processor.processBlock (buffer, midi);
            }
        }

        editortest::PrivateScaleFile scaleFile;
        StereoProcessor processor;
        juce::AudioProcessorEditor* host = nullptr;
        // These turn null when their component is deleted, which is how the reopening test sees
        // that nothing survived. The host pointer is raw because close() deletes it itself.
        juce::Component::SafePointer<StereoWindow> window;
        juce::Component::SafePointer<qv::Editor> editor;
        juce::Component::SafePointer<StereoDisplay> display;
    };
}

TEST_F (StereoWindowTest, LaysTheDisplayOverTheEmptyGridRows)
{
    open();
    EXPECT_NE (dynamic_cast<qv::ScaledEditor*> (host), nullptr);
    EXPECT_EQ (host->getWidth(), 988);
    // The 560 px of content plus a strip of 26 px above it.
    EXPECT_EQ (host->getHeight(), 586);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 988, 560));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 988, 560));
    EXPECT_EQ (editor->getNumColumns(), 7);

    // Ends at y = 50 + 250 = 300, just where the knobs' labels begin.
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (192, 50, 724, 250));
    // In front of the controls, with the history view that takes its place and the button
    // that swaps them.
    const auto& children = editor->getChildren();
    // The indices below count back from the end, so fewer than three children would put them out
    // of range.
    ASSERT_GE (children.size(), 3);
    EXPECT_EQ (children[children.size() - 3], display.getComponent()) << "in front of the controls";
    EXPECT_NE (dynamic_cast<HistoryView*> (children[children.size() - 2]), nullptr);
    EXPECT_TRUE (display->isVisible());
    EXPECT_EQ (editortest::control (*editor, "w1").label.getBounds().getY(), 300) << "the knobs start below it";

    // One power button, 2 rows of 7 free cells and 13 controls: 1 + 14 + 13 = 28.
    EXPECT_EQ (StereoWindow::slots().size(), 28);
    // A power button, two rows kept free for the display, then the knobs and switches.
    juce::StringArray expected { "!bypass" };
    for (int i = 0; i < 14; ++i)
        expected.add ("_");
    expected.addArray ({ "w1", "w2", "w3", "w4", "stereoize", "rotate", "out", "mix1", "mix2", "mix3", "mix4", "phase", "mono" });
    EXPECT_EQ (StereoWindow::slots(), expected);
}

TEST_F (StereoWindowTest, OpensAtTheStoredScale)
{
    struct Case
    {
        const char* stored;
        int width, height;
    };
    // Only the content scales, not the 26 px strip: at 75 %, 988 * 0.75 = 741 wide and 560 * 0.75
    // + 26 = 446 high.
    const Case cases[] = { { "85", 840, 502 }, { "75", 741, 446 }, { "100", 988, 586 } };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (qv::uiScaleFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (qv::uiScaleFile().replaceWithText (c.stored));
        open();
        EXPECT_EQ (host->getWidth(), c.width) << c.stored;
        EXPECT_EQ (host->getHeight(), c.height) << c.stored;
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 988, 560)) << "content stays at full size";
        // Without this the next open() would get the existing editor back, still at the previous
        // scale.
        close();
    }
}

TEST_F (StereoWindowTest, TintsTheSideShapingKnobsViolet)
{
    open();
    for (const char* id : { "w1", "w2", "w3", "w4", "stereoize" })
    {
        const auto& control = editortest::control (*editor, id);
        EXPECT_EQ (control.slider->findColour (juce::Slider::rotarySliderFillColourId), SignalColours::processed) << id;
        EXPECT_EQ (control.label.findColour (juce::Label::textColourId), SignalColours::processed) << id;
    }
    for (const char* id : { "rotate", "out", "mix1", "mix4" })
        EXPECT_NE (editortest::control (*editor, id).slider->findColour (juce::Slider::rotarySliderFillColourId),
                   SignalColours::processed)
            << id;
}

TEST_F (StereoWindowTest, TheMainMeterShowsTheCorrelation)
{
    struct Case
    {
        float correlation, value;
        const char* text;
    };
    // The value is (correlation + 1) / 2 held to 0..1, so 0.87 gives 0.935. The text is not held:
    // 1.5 fills the meter at 1.0 yet reads "+1.50". Zero carries a plus sign.
    const Case cases[] = {
        { -1.0f, 0.0f, "-1.00" },
        { 0.0f, 0.5f, "+0.00" },
        { 1.0f, 1.0f, "+1.00" },
        { 0.87f, 0.935f, "+0.87" },
        { -0.25f, 0.375f, "-0.25" },
        { 1.5f, 1.0f, "+1.50" },
        { -3.0f, 0.0f, "-3.00" },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (StereoWindow::meterValueFor (c.correlation), c.value) << c.correlation;
        EXPECT_EQ (StereoWindow::meterTextFor (c.correlation), c.text) << c.correlation;
    }
}

TEST_F (StereoWindowTest, ReopeningWhileAudioRunsLeavesNothingBehind)
{
    // Counted before the first window opens, so each round is compared with the same baseline.
    const int desktopComponents = juce::Desktop::getInstance().getNumComponents();
    for (int round = 0; round < 5; ++round)
    {
        processNoise (4);
        open();
        EXPECT_TRUE (display->isTimerRunning());
        EXPECT_TRUE (editor->isTimerRunning());
        processNoise (4);

        close();
        EXPECT_EQ (window.getComponent(), nullptr);
        EXPECT_EQ (editor.getComponent(), nullptr);
        EXPECT_EQ (display.getComponent(), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
    }
}

TEST_F (StereoWindowTest, RendersTheDisplayInsideTheScaledWindow)
{
    ASSERT_TRUE (qv::uiScaleFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (qv::uiScaleFile().replaceWithText ("75"));
    processor.soloBand = 1;
    open();
    const auto image = editortest::render (*host);
    ASSERT_EQ (image.getWidth(), 741);

    // Display point (7, 125) is panel; solo button of band 1 is lit: both seen through the 75 % transform.
    const auto toHost = [] (float x, float y) { return juce::Point<int> ((int) ((192.0f + x) * 0.75f), (int) ((50.0f + y) * 0.75f) + 26); };
    // Worked through: x = (192 + 7) * 0.75 = 149 and y = (50 + 125) * 0.75 + 26 = 157, both cut to
    // whole pixels. The 26 is added after scaling because the strip keeps its size.
    const auto panel = toHost (7.0f, 125.0f);
    EXPECT_EQ (image.getPixelAt (panel.x, panel.y), juce::Colour (0xff090b11));
    const auto solo = display->geometry().soloButton (1);
    const auto lit = toHost (solo.getX() + 4.0f, solo.getCentreY());
    EXPECT_EQ (image.getPixelAt (lit.x, lit.y), juce::Colour (0xffffc857));
}
