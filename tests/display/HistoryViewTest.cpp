#include "EditorHarness.h"
#include "Signals.h"
#include "display/CorrelationPlot.h"
#include "display/HistoryView.h"
#include "display/StereoWindow.h"
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    // A host's transport: rolling from a place, or standing.
    struct Transport : juce::AudioPlayHead
    {
        juce::int64 time = 0;
        bool playing = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (time);
            info.setIsPlaying (playing);
            return info;
        }
    };

    template <typename Type>
    Type* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;
            if (auto* found = findChild<Type> (*child))
                return found;
        }
        return nullptr;
    }

    class HistoryViewTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor.setPlayHead (&transport);
            // Faster than real time, as an offline bounce: every block waits for its analysis.
            processor.setNonRealtime (true);
            processor.setPlayConfigDetails (2, 2, rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
        }

        void TearDown() override
        {
            if (host != nullptr)
            {
                processor.editorBeingDeleted (host);
                delete host;
            }
        }

        // Plays seconds of wide noise from the transport's place, the right channel turned over
        // between two moments of song time.
        void play (double seconds, double invertFrom = -1.0, double invertTo = -1.0)
        {
            const auto length = static_cast<int> (seconds * rate);
            const auto common = Signals::noise (length, seed++), own = Signals::noise (length, seed++);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int at = 0; at < length; at += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto k = static_cast<size_t> (std::min (at + i, length - 1));
                    const double t = static_cast<double> (transport.time + i) / rate;
                    const bool inverted = t >= invertFrom && t < invertTo;
                    buffer.setSample (0, i, 0.7f * common[k] + 0.3f * own[k]);
                    buffer.setSample (1, i, inverted ? -buffer.getSample (0, i) : 0.7f * common[k] - 0.3f * own[k]);
                }
                processor.processBlock (buffer, midi);
                if (transport.playing)
                    transport.time += blockSize;
            }
        }

        void open()
        {
            host = processor.createEditorIfNeeded();
            ASSERT_NE (host, nullptr);
            window = StereoWindow::within (*host);
            ASSERT_NE (window, nullptr);
            view = findChild<HistoryView> (*window);
            ASSERT_NE (view, nullptr);
        }

        juce::TextButton& historyButton()
        {
            for (auto* child : findChild<qv::Editor> (*window)->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "History")
                    return *button;
            throw std::runtime_error ("no History button");
        }

        editortest::PrivateScaleFile scaleFile;
        Transport transport;
        StereoProcessor processor;
        juce::AudioProcessorEditor* host = nullptr;
        StereoWindow* window = nullptr;
        HistoryView* view = nullptr;
        int seed = 1;
    };
}

// The History button sits in the grid's free cell as a lone switch would, beside the mono
// switch; it swaps the band display for the history and back, and the default view comes back
// pixel for pixel. Apart from the button's own cell, the default view is what it was without it.
TEST_F (HistoryViewTest, OneClickAwayAndTheDefaultViewUnchanged)
{
    open();
    auto& editor = *findChild<qv::Editor> (*window);
    auto& button = historyButton();
    EXPECT_EQ (button.getBounds(), editortest::control (editor, "mono").button->getBounds().translated (104, 0));
    EXPECT_FALSE (window->showingHistory());

    const auto before = editortest::render (*window);
    editortest::click (button);
    EXPECT_TRUE (window->showingHistory());
    EXPECT_TRUE (view->isVisible());
    EXPECT_FALSE (findChild<StereoDisplay> (*window)->isVisible());
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (192, 50, 724, 250));
    editortest::click (button);
    EXPECT_FALSE (window->showingHistory());
    const auto again = editortest::render (*window);

    button.setVisible (false);
    const auto withoutButton = editortest::render (*window);
    const auto cell = button.getBounds();
    int changedElsewhere = 0, changedInCell = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
        {
            EXPECT_EQ (before.getPixelAt (x, y).getARGB(), again.getPixelAt (x, y).getARGB()) << x << "," << y;
            const bool differs = before.getPixelAt (x, y) != withoutButton.getPixelAt (x, y);
            (cell.contains (x, y) ? changedInCell : changedElsewhere) += differs ? 1 : 0;
            if (HasFailure())
                return;
        }
    EXPECT_EQ (changedElsewhere, 0);
    EXPECT_GT (changedInCell, 100);
}

// Played with the transport rolling, the view draws the song's history: the stretch out of
// phase shaded in the broadband row at its song time, the input's line in its colour, the
// verdict's first reason naming the stretch; the readout gives the time and values under the
// mouse.
TEST_F (HistoryViewTest, DrawsTheSongsHistoryAndReadsOutThePointUnderTheMouse)
{
    play (6.0, 2.0, 4.0);
    processor.liveAnalysis().flush();
    open();
    window->showHistory (true);
    ASSERT_TRUE (view->hasFigures());
    const auto figures = processor.liveAnalysis().latest();
    ASSERT_EQ (figures->verdict.outcome, MonoVerdict::Outcome::fail);
    EXPECT_NE (figures->verdict.reasons.front().find ("out of phase 0:01.9\xe2\x80\x93"
                                                      "0:04.1"),
               std::string::npos)
        << figures->verdict.reasons.front();

    const auto picture = editortest::render (*view);
    if (const auto kept = juce::SystemStats::getEnvironmentVariable ("DAREDO_HISTORY_SAMPLE", {}); kept.isNotEmpty())
    {
        juce::FileOutputStream out { juce::File (kept) };
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (editortest::render (*window), out);
    }
    const CorrelationPlot::Input input { "History", &figures->input, &figures->output, figures->verdict };
    const auto geo = CorrelationPlot::geometry (input, CorrelationPlot::Size::window, view->getLocalBounds().toFloat());
    EXPECT_NEAR (geo.start, 0.0, 1e-9);
    EXPECT_NEAR (geo.end, 6.0, 0.11);

    // Inside the stretch near the top of the row: the shading's red over the panel; outside it, none.
    const auto& plot = geo.plots[0];
    auto pixel = [&] (double seconds, float y) { return picture.getPixelAt (juce::roundToInt (geo.xOf (0, seconds)), juce::roundToInt (y)); };
    const auto shaded = pixel (3.0, geo.panels[0].getY() + 3.5f), clear = pixel (5.0, geo.panels[0].getY() + 3.5f);
    EXPECT_GT (shaded.getRed(), shaded.getBlue() + 20) << shaded.toString();
    EXPECT_LT (std::abs (clear.getRed() - clear.getBlue()), 12) << clear.toString();
    // At 3 s both signals sit at -1: the line is drawn at the foot of the plot.
    const auto line = pixel (3.0, plot.getBottom());
    EXPECT_GT (line.getBrightness(), 0.4f) << line.toString();

    const auto readout = view->readoutAt ({ geo.xOf (0, 3.0), plot.getCentreY() });
    EXPECT_TRUE (readout.startsWith (juce::String::fromUTF8 ("Broadband  0:03.0  in \xe2\x88\x92"
                                                             "1.00  out \xe2\x88\x92"
                                                             "1.00")))
        << readout;
    EXPECT_EQ (view->readoutAt ({ 5.0f, 5.0f }), "");
}

// A standing transport adds nothing; a jump leaves a gap in the song's time; Reset forgets
// everything and the next playback starts a new history.
TEST_F (HistoryViewTest, NothingWhileStoppedAGapAtAJumpAndResetForgets)
{
    auto& live = processor.liveAnalysis();
    transport.playing = false;
    play (1.0);
    live.flush();
    EXPECT_TRUE (live.latest()->empty());

    transport.playing = true;
    play (2.0);
    transport.time = static_cast<juce::int64> (30.0 * rate);
    play (2.0);
    live.flush();
    auto figures = live.latest();
    EXPECT_NEAR (figures->input.end, 32.0, 1e-9);
    EXPECT_EQ (figures->input.frames, static_cast<std::int64_t> (4.0 * rate));
    for (size_t k = 20; k < 296; ++k)
        ASSERT_FALSE (figures->input.whole.shortTerm[k].has_value()) << k;

    live.reset();
    transport.time = static_cast<juce::int64> (10.0 * rate);
    play (1.0);
    live.flush();
    figures = live.latest();
    EXPECT_NEAR (figures->input.start, 10.0, 1e-9);
    EXPECT_EQ (figures->input.frames, static_cast<std::int64_t> (1.0 * rate));
}

// The saved report is the renderer's schema 1: the history's input and output, named after the
// host's track, or "live" where the host names none.
TEST_F (HistoryViewTest, SavesTheHistoryAsTheRenderersReport)
{
    play (3.0, 1.0, 2.5);
    processor.liveAnalysis().flush();
    open();
    window->showHistory (true);

    const auto folder = juce::File::createTempFile ("history");
    folder.createDirectory();
    const auto target = folder.getChildFile ("history.json");
    ASSERT_EQ (view->saveReport (target), "");
    juce::var report;
    ASSERT_TRUE (juce::JSON::parse (target.loadFileAsString(), report).wasOk());
    EXPECT_EQ (static_cast<int> (report["schema"]), 1);
    const auto& file = report["files"][0];
    EXPECT_EQ (file["input"].toString(), "live");
    EXPECT_EQ (file["verdict"].toString(), "fail");
    EXPECT_NEAR (static_cast<double> (file["seconds"]), 3.0, 0.01);
    EXPECT_TRUE (file["before"]["loudness_lufs"].isVoid());
    EXPECT_NEAR (static_cast<double> (file["after"]["out_of_phase"][0]["start"]), 1.0, 0.15);

    juce::AudioProcessor::TrackProperties track;
    track.name = "Lead Vox";
    processor.updateTrackProperties (track);
    ASSERT_EQ (view->saveReport (target), "");
    ASSERT_TRUE (juce::JSON::parse (target.loadFileAsString(), report).wasOk());
    EXPECT_EQ (report["files"][0]["input"].toString(), "Lead Vox");
    folder.deleteRecursively();
}
