/*
 * Runs the renderer end to end: each test writes audio into the fixture's own temporary folder,
 * calls render() with command line arguments, then checks the exit code, the files written and the
 * printed text. render() replaces out and err on every call, so a check on them speaks of the
 * latest run only. Sound is compared through differenceDb, which takes the largest deviation of
 * one channel from an input channel shifted by a given delay. ASSERT guards the steps that later
 * lines depend on, and EXPECT lets the rest of a test go on.
 */
#include "RenderFixture.h"

namespace
{
    // The fixture's sample rate is 48000 Hz, so this is 6144 / 48000 = 0.128 s.
    constexpr int linearLatency = 6144; // at 48 kHz

    using Render = RenderFixture;
}

TEST_F (Render, NeutralSettingsGiveTheInputBackAlignedAndOfTheSameLength)
{
    const auto input = noise (2, 30000, 1);
    writeWav ("in.wav", input);

    ASSERT_EQ (render ({ "in.wav", "out.wav", "--quiet" }), RenderCommand::success) << err;
    const auto output = read (file ("out.wav"));
    ASSERT_EQ (output.getNumChannels(), 2);
    // The length has to be checked on its own: differenceDb walks only the samples the output has,
    // so an output cut short could still compare as equal.
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    // A delay of 0 means that any latency left in the file shows up as a large difference. The
    // limit of -100 dB is a deviation of 0.00001 of full scale.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (differenceDb (output, channel, input, channel, 0), -100.0f);
}

TEST_F (Render, KeepLatencyWritesTheRawDelayedOutput)
{
    const auto input = noise (2, 20000, 2);
    writeWav ("in.wav", input);

    // 300 divides neither the 20000 input samples nor the 6144 of latency, so neither falls on a
    // multiple of the block value.
    ASSERT_EQ (render ({ "in.wav", "raw.wav", "--keep-latency", "--block", "300", "--quiet" }), RenderCommand::success) << err;
    const auto output = read (file ("raw.wav"));
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples() + linearLatency);
    // With this delay differenceDb expects silence for the first 6144 samples, then input sample 0
    // at output sample 6144, up to input sample 19999 at 26143.
    EXPECT_LT (differenceDb (output, 0, input, 0, linearLatency), -100.0f);
}

TEST_F (Render, MonoFileIsProcessedAsDualMono)
{
    const auto input = noise (1, 20000, 3);
    writeWav ("mono.wav", input);

    ASSERT_EQ (render ({ "mono.wav", "out.wav", "--set", "w3=200", "--quiet" }), RenderCommand::success) << err;
    const auto output = read (file ("out.wav"));
    ASSERT_EQ (output.getNumChannels(), 2);
    // Both output channels are held against the one input channel, so the w3 setting must not
    // bring in a difference between identical channels.
    EXPECT_LT (differenceDb (output, 0, input, 0, 0), -100.0f);
    EXPECT_LT (differenceDb (output, 1, input, 0, 0), -100.0f);
}

TEST_F (Render, IntegerInputIsWrittenAs24BitAndFloatInputAsFloat)
{
    writeWav ("int.wav", noise (2, 1000, 4), 16);
    writeWav ("float.wav", noise (2, 1000, 5), 32);

    ASSERT_EQ (render ({ "int.wav", "a.wav", "--quiet" }), RenderCommand::success) << err;
    ASSERT_EQ (render ({ "float.wav", "b.wav", "--quiet" }), RenderCommand::success) << err;
    ASSERT_EQ (render ({ "float.wav", "c.flac", "--quiet" }), RenderCommand::success) << err;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The expected depth depends on the input and on the container: 16-bit input gives 24, 32-bit
    // input stays 32 in a WAV, and the same input gives 24 in FLAC, which stores integers only.
    const std::pair<const char*, unsigned int> expected[] = { { "a.wav", 24 }, { "b.wav", 32 }, { "c.flac", 24 } };
    for (const auto& [name, bits] : expected)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->bitsPerSample, bits) << name;
        EXPECT_EQ (reader->sampleRate, sampleRate) << name;
    }
}

TEST_F (Render, SavedStateRestoresTheSameSettings)
{
    writeWav ("in.wav", noise (2, 8000, 6));

    ASSERT_EQ (render ({ "in.wav", "first.wav", "--set", "w2=150", "--set", "phase=Minimum", "--set", "out=-3dB",
                         "--save-state", "settings.state", "--quiet" }),
               RenderCommand::success)
        << err;
    // This run takes its settings from the state file alone, with no --set. It also leaves out
    // --quiet, because the latency check at the end reads its summary from out.
    ASSERT_EQ (render ({ "in.wav", "second.wav", "--state", "settings.state", "--save-state", "again.state" }),
               RenderCommand::success)
        << err;

    juce::MemoryBlock first, again;
    file ("settings.state").loadFileAsData (first);
    file ("again.state").loadFileAsData (again);
    // Two missing or empty files would compare equal as well, so the size is checked before the
    // contents.
    EXPECT_GT (first.getSize(), 8u);
    EXPECT_EQ (first, again);

    // Same settings, same sound; and minimum phase has no latency to compensate.
    const auto a = read (file ("first.wav"));
    const auto b = read (file ("second.wav"));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Both sides are renders with the same settings, so the limit is much tighter than against an
    // input: -140 dB is 0.0000001 of full scale.
    EXPECT_LT (differenceDb (a, 0, b, 0, 0), -140.0f);
    EXPECT_NE (out.find ("latency 0 samples"), std::string::npos);
}

TEST_F (Render, SummaryReportsLevelsCorrelationAndSideShares)
{
    // 48000 frames at 48 kHz last exactly one second, hence 0:01.000 below. A single channel ends
    // up the same on both sides, hence a correlation of +1.00.
    auto input = noise (1, 48000, 7);
    writeWav ("mono.wav", input);

    ASSERT_EQ (render ({ "mono.wav", "out.wav" }), RenderCommand::success) << err;
    for (const char* expected : { "0:01.000", "Peak in", "Peak out", "Output correlation +1.00", "Low Mid", "High" })
        EXPECT_NE (out.find (expected), std::string::npos) << expected << " in\n"
                                                           << out;
}

TEST_F (Render, OutOfRangeValueIsClampedWithAWarning)
{
    writeWav ("in.wav", noise (2, 1000, 8));
    // Clamping is no failure: the exit code stays success, and the warning is printed even with
    // --quiet.
    ASSERT_EQ (render ({ "in.wav", "out.wav", "--set", "w1=250", "--save-state", "s.state", "--quiet" }), RenderCommand::success);
    EXPECT_NE (err.find ("warning: w1=250 is outside 0 to 200 %; using 200 %"), std::string::npos) << err;
    juce::MemoryBlock state;
    file ("s.state").loadFileAsData (state);
    // The size is passed explicitly because the state is raw data, and a zero byte in it would
    // otherwise end the string early.
    const std::string text (static_cast<const char*> (state.getData()), state.getSize());
    // The closing quote is left out so that both 200 and 200.0 match.
    EXPECT_NE (text.find ("\"w1\" value=\"200"), std::string::npos);
}

// Every refusal: a one-line reason, a non-zero exit, no output, nothing left behind, and the input untouched.
TEST_F (Render, BadInputIsRefusedCleanly)
{
    writeWav ("in.wav", noise (2, 2000, 9));
    writeWav ("surround.wav", noise (3, 100, 10));
    file ("notes.wav").replaceWithText ("not audio");
    file ("bad.state").replaceWithText ("VC2! but not a state");
    file ("sub").createDirectory();
    // The link cases below need this link to exist, so the test stops here if it can't be made.
    ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), false));
    const auto inputBefore = file ("in.wav").loadFileAsString();

    struct Case
    {
        juce::StringArray args;
        int code;
        const char* message;
    };
    // The last five cases aim an output or a state file at the input. Comparing the names as text
    // would miss three of them: the path through sub/.. and the link in either direction.
    const Case cases[] = {
        { { "missing.wav", "out.wav" }, RenderCommand::failed, "does not exist" },
        { { "notes.wav", "out.wav" }, RenderCommand::failed, "is not a WAV, AIFF or FLAC file" },
        { { "surround.wav", "out.wav" }, RenderCommand::failed, "has 3 channels" },
        { { "in.wav", "out.mp3" }, RenderCommand::failed, "unknown format" },
        { { "in.wav", "nofolder/out.wav" }, RenderCommand::failed, "does not exist" },
        { { "in.wav", "out.wav", "--set", "width=3" }, RenderCommand::badCommandLine, "unknown parameter \"width\"" },
        { { "in.wav", "out.wav", "--set", "w2=wide" }, RenderCommand::badCommandLine, "is not a number" },
        { { "in.wav", "out.wav", "--set", "w2=nan" }, RenderCommand::badCommandLine, "is not a number" },
        { { "in.wav", "out.wav", "--set", "phase=Sideways" }, RenderCommand::badCommandLine, "is not a choice of \"phase\"" },
        { { "in.wav", "out.wav", "--set", "w2" }, RenderCommand::badCommandLine, "expects ID=VALUE" },
        { { "in.wav", "out.wav", "--block", "0" }, RenderCommand::badCommandLine, "--block expects" },
        { { "in.wav", "out.wav", "--frobnicate" }, RenderCommand::badCommandLine, "unknown option" },
        { { "in.wav" }, RenderCommand::badCommandLine, "expected INPUT and OUTPUT" },
        { { "in.wav", "out.wav", "--state", "bad.state" }, RenderCommand::failed, "is not a saved state" },
        { { "in.wav", "out.wav", "--state", "none.state" }, RenderCommand::failed, "does not exist" },
        { { "in.wav", "in.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "in.wav", "sub/../in.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "in.wav", "link.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "link.wav", "in.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "in.wav", "out.wav", "--save-state", "in.wav" }, RenderCommand::badCommandLine, "names the input file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (render (c.args), c.code);
        EXPECT_NE (err.find (c.message), std::string::npos) << err;
        // Exactly one newline means the reason is a single line, with no second message or usage
        // text after it.
        EXPECT_EQ (std::count (err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_FALSE (file ("out.mp3").exists());
    }

    EXPECT_EQ (file ("in.wav").loadFileAsString(), inputBefore);
    // The five are in.wav, surround.wav, notes.wav, bad.state and link.wav. The folder sub is not
    // counted, as only files are searched for. A new file in the setup above changes this number.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 5)
        << "no temporary file may be left behind";
}

TEST_F (Render, FailedRenderKeepsAnExistingOutput)
{
    writeWav ("in.wav", noise (2, 1000, 11));
    // Plain text stands in for the earlier output, so any write to the file, even of valid audio,
    // changes what is read back.
    file ("out.wav").replaceWithText ("an earlier render");
    file ("bad.state").replaceWithText ("nonsense");

    EXPECT_EQ (render ({ "in.wav", "out.wav", "--state", "bad.state" }), RenderCommand::failed);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
}

TEST_F (Render, SnapshotPicturesTheWindow)
{
    writeWav ("in.wav", noise (2, 4800, 12));
    ASSERT_EQ (render ({ "in.wav", "out.wav", "--snapshot", "window.png", "--quiet" }), RenderCommand::success) << err;

    const auto image = juce::ImageFileFormat::loadFrom (file ("window.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 988);
    EXPECT_EQ (image.getHeight(), 586);
    // A picture filled with one colour would pass the size checks, so a pixel near the corner must
    // differ from the one in the centre.
    EXPECT_NE (image.getPixelAt (10, 10), image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));
}
