#include "EditorHarness.h"
#include "FigureComparison.h"
#include "HistoryTestSignals.h"
#include "RenderFixture.h"
#include "display/StereoWindow.h"
#include "plugin/ParameterIds.h"
#include "plugin/StereoProcessor.h"
#include "render/FileJob.h"

#include <gtest/gtest.h>

namespace
{
    using LiveHistory = RenderFixture;

    // Wide noise with a stretch turned over, as a two-channel buffer to write.
    juce::AudioBuffer<float> material (double rate, double seconds)
    {
        const auto length = static_cast<int> (seconds * rate);
        const auto signal = HistoryTestSignals::invertedBetween (HistoryTestSignals::wideNoise (length, 31), length / 3, length / 2);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.copyFrom (0, 0, signal.left.data(), length);
        buffer.copyFrom (1, 0, signal.right.data(), length);
        return buffer;
    }
}

// What the plug-in measured live while a file was rendered through it equals the renderer's own
// analysis of the output, figure for figure, in both phase modes.
TEST_F (LiveHistory, TheFiguresGatheredLiveEqualTheRenderersAnalysisOfTheOutput)
{
    const auto input = writeAudio ("in.wav", material (sampleRate, 7.3));
    for (const bool linear : { true, false })
    {
        SCOPED_TRACE (linear ? "linear" : "minimum");
        StereoProcessor processor;
        editortest::setPlain (processor.apvts, ParameterIds::phase, linear ? 0.0f : 1.0f);
        editortest::setPlain (processor.apvts, ParameterIds::width[3], 180.0f);

        FileJob::Task task;
        task.input = "in.wav";
        task.inputFile = input;
        FileJob::Options options;
        options.analyse = true;
        options.analysis.linearPhase = linear;
        FileJob::Progress progress;
        const auto outcome = FileJob::run (task, &processor, options, nullptr, progress);
        ASSERT_TRUE (outcome.ok()) << outcome.error;
        ASSERT_TRUE (outcome.after.has_value());

        processor.liveAnalysis().flush();
        const auto live = processor.liveAnalysis().latest();
        ASSERT_NE (live, nullptr);
        FigureComparison::expectSameFigures (live->output, outcome.after->stereo);
        EXPECT_EQ (live->verdict.reasons, outcome.verdict.reasons);
        EXPECT_FALSE (live->output.outOfPhase.empty());
    }
}

// --snapshot-view history pictures the window in its history view after the render; the
// default view is the band display, and a view of another name is refused.
TEST_F (LiveHistory, TheSnapshotShowsTheRendersHistory)
{
    writeAudio ("in.wav", material (sampleRate, 9.0));
    ASSERT_EQ (render ({ "in.wav", "out.wav", "--snapshot", "bands.png" }), RenderCommand::success) << err;
    ASSERT_EQ (render ({ "in.wav", "out.wav", "--snapshot", "history.png", "--snapshot-view", "history" }), RenderCommand::success) << err;
    const auto bands = juce::ImageFileFormat::loadFrom (file ("bands.png"));
    const auto history = juce::ImageFileFormat::loadFrom (file ("history.png"));
    ASSERT_TRUE (bands.isValid() && history.isValid());

    // The History button lit in one, not in the other.
    // The scaled window's bar of 26 pixels above the plug-in's own.
    const juce::Point<int> button { 866, 522 };
    EXPECT_GT (history.getPixelAt (button.x, button.y).getBlue(), 200);
    EXPECT_LT (bands.getPixelAt (button.x, button.y).getBlue(), 120);
    // The stretch out of phase, a third to a half of the way through, shaded in the history's
    // broadband row; nothing of the kind in the band display there.
    int reddish = 0;
    for (int x = 600; x < 660; ++x)
    {
        const auto pixel = history.getPixelAt (x, 120);
        reddish += pixel.getRed() > pixel.getBlue() + 20 ? 1 : 0;
    }
    EXPECT_GT (reddish, 50);
    int reddishInBands = 0;
    for (int x = 600; x < 660; ++x)
    {
        const auto pixel = bands.getPixelAt (x, 120);
        reddishInBands += pixel.getRed() > pixel.getBlue() + 20 ? 1 : 0;
    }
    EXPECT_EQ (reddishInBands, 0);

    EXPECT_EQ (render ({ "in.wav", "out.wav", "--snapshot", "x.png", "--snapshot-view", "wide" }), RenderCommand::badCommandLine);
    EXPECT_NE (err.find ("--snapshot-view takes bands or history"), std::string::npos) << err;
    EXPECT_EQ (render ({ "in.wav", "out.wav", "--snapshot-view", "history" }), RenderCommand::badCommandLine);
}
