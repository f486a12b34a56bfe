#include "EditorHarness.h"
#include "display/StereoWindow.h"
#include "plugin/StereoProcessor.h"
#include "qv/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The control editor built from the plug-in's own slot list: its grid, its places, what it draws
// and what it repaints.
using namespace editortest;
using Rect = juce::Rectangle<int>;

TEST (PluginEditor, SlotListBuildsSevenColumnsOfFourRows)
{
    StereoProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, StereoWindow::slots());

    EXPECT_EQ (editor->getNumColumns(), 7);
    EXPECT_EQ (editor->getWidth(), 988);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_TRUE (editor->getSections().empty());
    EXPECT_TRUE (editor->getGroups().empty());
    ASSERT_NE (editor->getPowerButton(), nullptr);
    EXPECT_EQ (editor->getPowerButton()->getButtonText(), "BYPASS");

    const char* knobs[] = { "w1", "w2", "w3", "w4", "stereoize", "rotate", "out", "mix1", "mix2", "mix3", "mix4" };
    ASSERT_EQ (editor->controls.size(), 13);
    for (int i = 0; i < 13; ++i)
    {
        const auto& c = *editor->controls[i];
        SCOPED_TRACE (c.paramId);
        EXPECT_EQ (c.x, (i % 7) * 104);
        EXPECT_EQ (c.y, 252 + (i / 7) * 126);
        EXPECT_EQ (c.height, 122);
        const bool knob = i < 11;
        if (knob)
        {
            EXPECT_EQ (c.paramId, knobs[i]);
        }
        EXPECT_EQ (c.slider != nullptr, knob);
        EXPECT_EQ (c.button != nullptr, ! knob);
        EXPECT_EQ (c.combo, nullptr);
        EXPECT_FALSE (c.dormant || c.grouped || c.hasStatusButton);
    }
    EXPECT_EQ (editor->controls[11]->paramId, "phase");
    EXPECT_EQ (editor->controls[12]->paramId, "mono");
    EXPECT_EQ (control (*editor, "w2").label.getText(), "Low Mid");
    EXPECT_EQ (control (*editor, "out").slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
}

TEST (PluginEditor, PlacesGridMeterAndPowerButton)
{
    StereoProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, StereoWindow::slots());

    EXPECT_EQ (editor->getMeterBounds(), Rect (942, 66, 22, 468));
    EXPECT_EQ (editor->getPowerButton()->getBounds(), Rect (812, 11, 98, 24));

    auto& w1 = control (*editor, "w1");
    EXPECT_EQ (w1.label.getBounds(), Rect (190, 300, 104, 18));
    EXPECT_EQ (w1.slider->getBounds(), Rect (190, 318, 104, 104));

    auto& phase = control (*editor, "phase");
    EXPECT_EQ (phase.button->getBounds(), Rect (612, 482, 92, 28));
    EXPECT_EQ (phase.label.getBounds(), Rect (606, 460, 104, 18));

    const Rect grid (190, 48, 728, 504);
    for (auto* c : editor->controls)
        for (juce::Component* part : { (juce::Component*) &c->label, (juce::Component*) c->slider.get(), (juce::Component*) c->button.get() })
            if (part != nullptr)
            {
                EXPECT_TRUE (grid.contains (part->getBounds())) << c->paramId;
            }
}

TEST (PluginEditor, DrawsBackgroundLogoTitleAndMeter)
{
    StereoProcessor processor;
    MeterFeed feed;
    feed.source = [] { return 0.5f; };
    feed.title = "Daredo";
    feed.label = "Corr";
    auto editor = makeEditor (processor, processor.apvts, StereoWindow::slots(), feed);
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

TEST (PluginEditor, RepaintsTheMeterEveryTickAndTheHeaderUntilANewLatencyIsDrawn)
{
    StereoProcessor processor;
    auto editor = makeEditor (processor, processor.apvts, StereoWindow::slots());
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
