/*
 * Runs the render command with the arguments a user would type and judges it by its exit code, its
 * text and the files it leaves in the fixture's folder. A typical test writes noise to a file,
 * renders it, reads the output back and compares it with the input or with a second render.
 * Neutral settings pass the sound unchanged, which makes the input itself the reference. The
 * strings out and err hold the text of the latest render, so they must be checked before the next
 * one. The time shown by the progress bar is tested on its own, without a render.
 */
#include "RenderFixture.h"
#include "render/command/ProgressBar.h"

#include "plugin/StereoProcessor.h"

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace
{
    // In time this is 6144 / 48000 = 0.128 s. It holds for linear phase, the default; minimum
    // phase has no latency.
    constexpr int linearLatency = 6144; // at 48 kHz

    using Render = RenderFixture;
}

// Both the length and the position must match: the comparison uses no offset, so a latency that
// was not removed exactly would leave a large difference.
TEST_F (Render, NeutralSettingsGiveTheInputBackAlignedAndOfTheSameLength)
{
    const auto input = noise (2, 30000, 1);
    writeAudio ("in.wav", input);

    ASSERT_EQ (render ({ "in.wav", "out.wav", "--quiet" }), RenderCommand::success) << err;
    const auto output = read (file ("out.wav"));
    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (differenceDb (output, channel, input, channel, 0), -100.0f);
}

TEST_F (Render, KeepLatencyWritesTheRawDelayedOutput)
{
    const auto input = noise (2, 20000, 2);
    writeAudio ("in.wav", input);

    // 300 divides neither the input nor the output length, so the last block is a partial one:
    // 26144 frames are 87 blocks of 300 and 44 frames more.
    ASSERT_EQ (render ({ "in.wav", "raw.wav", "--keep-latency", "--block", "300", "--quiet" }), RenderCommand::success) << err;
    const auto output = read (file ("raw.wav"));
    // Nothing is cut at either end: 20000 frames in give 20000 + 6144 = 26144 out, and the input
    // starts again at frame 6144.
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples() + linearLatency);
    EXPECT_LT (differenceDb (output, 0, input, 0, linearLatency), -100.0f);
}

TEST_F (Render, MonoFileIsProcessedAsDualMono)
{
    const auto input = noise (1, 20000, 3);
    writeAudio ("mono.wav", input);

    // A width of 200 % would change any difference between the channels. Two equal channels have
    // none, so both must still come out as the input.
    ASSERT_EQ (render ({ "mono.wav", "out.wav", "--set", "w3=200", "--quiet" }), RenderCommand::success) << err;
    const auto output = read (file ("out.wav"));
    ASSERT_EQ (output.getNumChannels(), 2);
    EXPECT_LT (differenceDb (output, 0, input, 0, 0), -100.0f);
    EXPECT_LT (differenceDb (output, 1, input, 0, 0), -100.0f);
}

TEST_F (Render, IntegerInputIsWrittenAs24BitAndFloatInputAsFloat)
{
    // The input's sample type decides the output's: 16-bit integers are written with 24 bits,
    // floats as 32-bit floats. FLAC holds integers only, so float input gives 24 bits there.
    writeAudio ("int.wav", noise (2, 1000, 4), 16);
    writeAudio ("float.wav", noise (2, 1000, 5), 32);

    ASSERT_EQ (render ({ "int.wav", "a.wav", "--quiet" }), RenderCommand::success) << err;
    ASSERT_EQ (render ({ "float.wav", "b.wav", "--quiet" }), RenderCommand::success) << err;
    ASSERT_EQ (render ({ "float.wav", "c.flac", "--quiet" }), RenderCommand::success) << err;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::pair<const char*, unsigned int> expected[] = { { "a.wav", 24 }, { "b.wav", 32 }, { "c.flac", 24 } };
    for (const auto& [name, bits] : expected)
    {
        // The files are opened with the framework's own reader, which reports the format in the
        // header rather than converted samples.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->bitsPerSample, bits) << name;
        EXPECT_EQ (reader->sampleRate, sampleRate) << name;
    }
}

TEST_F (Render, SavedStateRestoresTheSameSettings)
{
    writeAudio ("in.wav", noise (2, 8000, 6));

    ASSERT_EQ (render ({ "in.wav", "first.wav", "--set", "w2=150", "--set", "phase=Minimum", "--set", "out=-3dB",
                         "--save-state", "settings.state", "--quiet" }),
               RenderCommand::success)
        << err;
    // This render takes its settings from the state alone, with no --set. It runs without --quiet
    // because its summary is read below.
    ASSERT_EQ (render ({ "in.wav", "second.wav", "--state", "settings.state", "--save-state", "again.state" }),
               RenderCommand::success)
        << err;

    juce::MemoryBlock first, again;
    file ("settings.state").loadFileAsData (first);
    file ("again.state").loadFileAsData (again);
    // Two missing or empty files would compare as equal, so the first must be shown to hold
    // something.
    EXPECT_GT (first.getSize(), 8u);
    // Saving what was just loaded must give the same bytes, so nothing is lost or changed by a
    // round trip.
    EXPECT_EQ (first, again);

    // Same settings, same sound; and minimum phase has no latency to compensate.
    const auto a = read (file ("first.wav"));
    const auto b = read (file ("second.wav"));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    EXPECT_LT (differenceDb (a, 0, b, 0, 0), -140.0f);
    EXPECT_NE (out.find ("no latency"), std::string::npos) << out;
    EXPECT_EQ (out.find ("compensated"), std::string::npos) << out;
}

// Ten seconds of noise in opposite polarity, then two in phase: the summary once read the meters
// as they stood after the last block and called it perfectly mono-safe. The whole file is now
// measured, in and out: the correlation, the stretch out of phase and the verdict say what a
// mono fold does to it, and the figures are those of the files themselves, computed here.
TEST_F (Render, SummaryMeasuresTheWholeFileNotItsLastMoments)
{
    // These are frames at 48 kHz: 576000 in all, the first 480000 of them in opposite polarity.
    constexpr int length = 12 * 48000, opposite = 10 * 48000;
    auto input = noise (1, length, 7);
    // The last argument keeps the existing samples. Without it the noise in channel 0 could be
    // lost before the loop derives channel 1 from it.
    input.setSize (2, length, true);
    for (int i = 0; i < length; ++i)
        input.setSample (1, i, i < opposite ? -input.getSample (0, i) : input.getSample (0, i));
    writeAudio ("in.wav", input);

    ASSERT_EQ (render ({ "in.wav", "out.wav", "--report", "report.json" }), RenderCommand::success) << err;
    for (const char* expected : { "Rendered  0:12.000", "Bands     split at 120 Hz, 1 kHz and 6 kHz\n", "before  after", "broadband", "Low Mid",
                                  "High", "True peak", "Loudness", "Verdict   fail", "broadband: out of phase 0:00.0" })
        EXPECT_NE (out.find (expected), std::string::npos) << expected << " in\n"
                                                           << out;
    // The closing two seconds alone would have a correlation of +1.00, so that figure must not
    // appear anywhere in the summary.
    EXPECT_EQ (out.find ("+1.00"), std::string::npos) << out;

    // Sum L R / sqrt (sum L^2 sum R^2) and the side's share, of the samples in the files.
    auto figures = [] (const juce::AudioBuffer<float>& b) {
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double l = b.getSample (0, i), r = b.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        // For channels of equal energy the share is (1 - correlation) / 2. Here that is (1 +
        // 0.667) / 2 = 0.833, the 10 of 12 seconds that are pure side signal.
        return std::pair { lr / std::sqrt (ll * rr), (ll + rr - 2.0 * lr) / (2.0 * (ll + rr)) };
    };
    juce::var report;
    ASSERT_TRUE (juce::JSON::parse (file ("report.json").loadFileAsString(), report).wasOk());
    const auto& entry = report["files"][0];
    // The input is copied into a const buffer so that both addresses have the same type; the list
    // of pairs in the loop below needs that.
    const juce::AudioBuffer<float> given (input), written = read (file ("out.wav"));
    // Neutral settings leave the sound as it was, so the same expectations hold before and after.
    for (const auto& [measures, signal] : { std::pair { entry["before"], &given }, std::pair { entry["after"], &written } })
    {
        const auto [correlation, sideShare] = figures (*signal);
        // This checks the test's own figures first: 10 s at -1 and 2 s at +1 give (2 - 10) / 12 =
        // -0.667. The loose tolerance allows for the noise not being equally loud throughout.
        EXPECT_NEAR (correlation, -8.0 / 12.0, 0.02);
        EXPECT_NEAR (static_cast<double> (measures["broadband"]["correlation"]), correlation, 1e-4);
        EXPECT_NEAR (static_cast<double> (measures["broadband"]["side_share"]), sideShare, 1e-4);
        const auto& stretch = measures["out_of_phase"][0];
        EXPECT_EQ (stretch["band"].toString(), "broadband");
        // The change of polarity comes at 480000 / 48000 = 10 s. The limits may be off by 0.2 s,
        // while the correlation must match the files to 0.0001.
        EXPECT_NEAR (static_cast<double> (stretch["start"]), 0.0, 0.2);
        EXPECT_NEAR (static_cast<double> (stretch["end"]), 10.0, 0.2);
    }
    EXPECT_EQ (entry["verdict"].toString(), "fail");
}

// On a terminal a file longer than five seconds shows its progress, with the file it works on;
// a shorter one does not, and --quiet shows neither progress nor summary. The long file is long
// enough to take several of the bar's refreshes on a fast machine too.
TEST_F (Render, ProgressShowsForLongFilesOnATerminalAndQuietShowsNothing)
{
    writeAudio ("long.wav", noise (2, 60 * 48000, 20));
    writeAudio ("short.wav", noise (2, 4 * 48000, 21));

    // The second argument says whether the error stream counts as a terminal. The progress goes to
    // err and the summary to out, so redirecting the output does not mix them.
    ASSERT_EQ (render ({ "long.wav", "out.wav" }, true), RenderCommand::success) << err;
    EXPECT_NE (err.find (" %  long.wav"), std::string::npos) << err;
    EXPECT_NE (out.find ("Rendered"), std::string::npos);
    // The bar is not drawn again once the file is done: its line is cleared last.
    EXPECT_EQ (err.back(), '\r') << err;

    ASSERT_EQ (render ({ "long.wav", "short.wav", "--output-dir", "batch" }, true), RenderCommand::success) << err;
    // With more than one input the bar also counts the files; the single render above shows the
    // name alone.
    EXPECT_NE (err.find (" %  file 1 of 2 long.wav"), std::string::npos) << err;

    ASSERT_EQ (render ({ "short.wav", "out.wav" }, true), RenderCommand::success) << err;
    EXPECT_EQ (err, "");
    // The same long file without a terminal: no progress may reach a log or a pipe.
    ASSERT_EQ (render ({ "long.wav", "out.wav" }, false), RenderCommand::success) << err;
    EXPECT_EQ (err, "");

    // Here the terminal and the length both call for a bar, so its absence is due to --quiet.
    ASSERT_EQ (render ({ "long.wav", "out.wav", "--quiet" }, true), RenderCommand::success) << err;
    EXPECT_EQ (err, "");
    EXPECT_EQ (out, "");
}

// The time left, from the time taken so far, once a guess is worth reading.
TEST (ProgressBar, TimeLeftFollowsTheTimeTakenSoFar)
{
    // The time left is seconds * (1 - fraction) / fraction: a quarter done in 10 s leaves 10 *
    // 0.75 / 0.25 = 30 s. No guess is given when too little is done (0.01) or too little time has
    // passed (0.5 s), and a finished render leaves zero rather than an empty text.
    const std::tuple<double, double, const char*> cases[] = {
        { 0.25, 10.0, "0:30 left" },
        { 0.5, 125.0, "2:05 left" },
        { 0.01, 10.0, "" },
        { 0.5, 0.5, "" },
        { 1.0, 60.0, "0:00 left" },
    };
    for (const auto& [fraction, seconds, expected] : cases)
        EXPECT_EQ (ProgressBar::timeLeft (fraction, seconds), expected) << fraction << ", " << seconds;
}

// FLAC and AIFF outputs hold what the renderer wrote: two channels at the input's rate, 24
// bits, the samples of a float WAV of the same render to within the rounding to 24 bits (half a
// step) and the framework's scaling (it writes full scale as 2^23 - 1 and reads it as 2^23).
TEST_F (Render, FlacAndAiffOutputsReadBackAsWritten)
{
    auto input = noise (2, 20000, 22);
    writeAudio ("in.wav", input);
    // The reference must be rendered with the same --set as the files below, or the comparison
    // would measure the setting and not the format.
    ASSERT_EQ (render ({ "in.wav", "float.wav", "--set", "w3=150", "--quiet" }), RenderCommand::success) << err;
    const auto reference = read (file ("float.wav"));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const char* name : { "out.flac", "out.aiff" })
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (render ({ "in.wav", name, "--set", "w3=150", "--quiet" }), RenderCommand::success) << err;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, sampleRate);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        const auto written = read (file (name));
        // The lengths must agree before the loop, which reads both buffers by the same index.
        ASSERT_EQ (written.getNumSamples(), reference.getNumSamples());
        float worst = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < written.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (written.getSample (channel, i) - reference.getSample (channel, i)));
        // One step of 24 bits is 1 / 2^23 = 1 / 8388608. Rounding costs up to half a step and the
        // scaling up to a whole one at full scale, together 1.5.
        EXPECT_LE (worst, 1.5f / 8388608.0f);
        // Silence would pass the comparison above, so the reference must be shown to hold sound.
        EXPECT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.1f);
    }
}

TEST_F (Render, OutOfRangeValueIsClampedWithAWarning)
{
    writeAudio ("in.wav", noise (2, 1000, 8));
    // 1e999 is too large for a double, but it is still a number with a sign: it is clamped to the
    // end of the range on its side, 200 or 0, and not refused.
    const std::pair<const char*, const char*> cases[] = {
        { "w1=250", "warning: w1=250 is out of range (0 to 200 %); using 200 %" },
        { "w1=1e999", "warning: w1=1e999 is out of range (0 to 200 %); using 200 %" },
        { "w1=-1e999", "warning: w1=-1e999 is out of range (0 to 200 %); using 0 %" },
    };
    for (const auto& [assignment, warning] : cases)
    {
        SCOPED_TRACE (assignment);
        ASSERT_EQ (render ({ "in.wav", "out.wav", "--set", assignment, "--save-state", "s.state", "--quiet" }), RenderCommand::success);
        EXPECT_NE (err.find (warning), std::string::npos) << err;

        juce::MemoryBlock state;
        file ("s.state").loadFileAsData (state);
        // The length is passed along because a state is binary data: a zero byte in it would
        // otherwise end the text early.
        const std::string text (static_cast<const char*> (state.getData()), state.getSize());
        // The expected value is taken from the end of the warning, so what is announced and what
        // is stored must agree. The closing quote is left out, which lets both 200 and 200.0
        // match.
        const auto expected = std::string ("\"w1\" value=\"") + (juce::String (warning).endsWith ("using 0 %") ? "0" : "200");
        EXPECT_NE (text.find (expected), std::string::npos);
    }
}

TEST_F (Render, ClipWarningGivesThePeakBeforeClipping)
{
    auto input = noise (2, 4800, 15);
    input.applyGain (2.0f);
    // Integer input gives an integer output, which cannot hold samples above full scale. A float
    // file could, and would not have to clip.
    writeAudio ("in.wav", input, 16);
    const auto inputPeak = std::max (input.getMagnitude (0, 0, 4800), input.getMagnitude (1, 0, 4800));

    ASSERT_EQ (render ({ "in.wav", "loud.wav", "--set", "out=12", "--quiet" }), RenderCommand::success) << err;
    const auto at = err.find ("peaks at ");
    ASSERT_NE (at, std::string::npos) << err;
    EXPECT_NE (err.find ("before clipping"), std::string::npos) << err;

    // Neutral settings pass the input, so only the output gain lifts it.
    const auto reported = std::stof (err.substr (at + 9));
    // In decibels the gain simply adds: an input peak of 0.5 is -6.02 dB and would be reported as
    // 5.98 dB.
    EXPECT_NEAR (reported, juce::Decibels::gainToDecibels (inputPeak) + 12.0f, 0.15f) << err;
    EXPECT_GT (reported, 0.0f);
}

TEST_F (Render, NonAsciiNamesAreReadAsUtf8)
{
    struct Names
    {
        const char *input, *output, *state, *savedState, *snapshot;
    };
    // The names use several scripts, and one holds a space. They differ between the cases, so that
    // the files can be counted at the end.
    const Names cases[] = {
        { "Müller.wav", "Größe.wav", "Ärger.state", "Größe.state", "Größe.png" },
        { "日本語.wav", "出力 ファイル.wav", "設定.state", "保存.state", "画面.png" },
        { "Ελληνικά.wav", "выход.wav", "état.state", "ξ.state", "снимок.png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        writeAudio (juce::String::fromUTF8 (c.input), noise (2, 2000, 16));

        ASSERT_EQ (renderArgv ({ c.input, c.output, "--set", "w2=150", "--save-state", c.state, "--quiet" }), RenderCommand::success) << err;
        // The second render reads the state under its non-ASCII name, so reading is covered as
        // well as writing.
        ASSERT_EQ (renderArgv ({ c.input, c.output, "--state", c.state, "--save-state", c.savedState, "--snapshot", c.snapshot, "--quiet" }),
                   RenderCommand::success)
            << err;

        // Looked up by their bytes, without the framework's strings in between.
        const std::filesystem::path root (folder.getFullPathName().toStdString());
        for (const char* written : { c.output, c.state, c.savedState, c.snapshot })
            EXPECT_TRUE (std::filesystem::is_regular_file (root / written)) << written;
    }
    // Each case leaves five files: input, output, two states and a snapshot. A name garbled on the
    // way would show up here as an extra file.
    EXPECT_EQ (names().size(), 3 * 5) << names().joinIntoString (", ");
}

// A file name that is not UTF-8 (0xe9 is "é" in Latin-1) is rendered to, alone and in a batch
// beside other files: the bytes are the name.
TEST_F (Render, NamesThatAreNotUtf8AreWrittenByTheirBytes)
{
    const std::filesystem::path root (folder.getFullPathName().toStdString());
    ASSERT_TRUE (file ("batch").createDirectory());
    writeAudio ("batch/in.wav", noise (2, 2000, 16));
    // The copy is made with std::filesystem, which takes the bytes as they are. The byte 0xe9
    // followed by a dot is not valid UTF-8.
    std::filesystem::copy_file (root / "batch" / "in.wav", root / "batch" / "caf\xe9.wav");

    ASSERT_EQ (renderArgv ({ "batch/in.wav", "caf\xe9.wav", "--quiet" }), RenderCommand::success) << err;
    EXPECT_TRUE (std::filesystem::is_regular_file (root / "caf\xe9.wav"));
    // In a batch the output's name is not given but taken from the input found in the folder, so
    // the byte has to survive the listing too.
    ASSERT_EQ (renderArgv ({ "batch", "--output-dir", "out", "--quiet" }), RenderCommand::success) << err;
    EXPECT_TRUE (std::filesystem::is_regular_file (root / "out" / "caf\xe9.wav"));
    EXPECT_TRUE (std::filesystem::is_regular_file (root / "out" / "in.wav"));
}

TEST_F (Render, VersionNamesTheProgramAndThePlugIn)
{
    ASSERT_EQ (render ({ "--version" }), RenderCommand::success) << err;
    // The whole text is compared, so a new version number or name has to be changed here as well.
    EXPECT_EQ (out, "daredo-render 1.0.0 (QV Daredo, Quorvane Audio)\n");
}

TEST_F (Render, HelpListsEveryParameterWithItsRangeAndDefault)
{
    ASSERT_EQ (render ({ "--help" }), RenderCommand::success);

    StereoProcessor processor;
    // The ids come from the plug-in itself, so a parameter added there but absent from the help
    // fails this test.
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        // The line break and two spaces before the id, and the space after it, tie the match to
        // the start of a table row; an id mentioned elsewhere does not count.
        EXPECT_NE (out.find ("\n  " + id.toStdString() + " "), std::string::npos) << id;
    }
    for (const char* line : { "w1         Low: 0 to 200 %, default 100 %", "x2         Cross 2: 300 to 3000 Hz, default 1000 Hz",
                              "out        Output: -12 to 12 dB, default 0 dB", "phase      Phase: Linear | Minimum, default Linear",
                              "byp4       High Bypass: Off | On, default Off", "130  interrupted" })
        EXPECT_NE (out.find (line), std::string::npos) << line << " in\n"
                                                       << out;
}

// Whatever the input, the output holds only finite samples: a single sample near the largest float
// must not overflow anywhere on its way through.
TEST_F (Render, HugeFiniteInputLeavesTheOutputFinite)
{
    auto input = noise (2, 24000, 17);
    // One such sample fits in a float, whose largest value is about 3.4e38, but the sum of left
    // and right, 4.0e38, does not. Both channels get it in the same frame for that reason.
    input.setSample (0, 1000, 2.0e38f);
    input.setSample (1, 1000, 2.0e38f);
    writeAudio ("huge.wav", input);

    for (const char* phase : { "phase=Linear", "phase=Minimum" })
    {
        SCOPED_TRACE (phase);
        // A plain if takes the place of an assertion here, so that a failed render in one phase
        // mode does not keep the other from being tried.
        if (render ({ "huge.wav", "out.wav", "--set", phase, "--quiet" }) != RenderCommand::success)
        {
            ADD_FAILURE() << err;
            continue;
        }
        const auto output = read (file ("out.wav"));
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << "channel " << channel << ", frame " << i;
    }
}

// Every refusal: a one-line reason, a non-zero exit, no output, nothing left behind, and the input untouched.
// Each one comes before any rendering: were it found after, OUTPUT would exist.
TEST_F (Render, BadInputIsRefusedCleanly)
{
    writeAudio ("in.wav", noise (2, 2000, 9));
    writeAudio ("surround.wav", noise (3, 100, 10));
    file ("notes.wav").replaceWithText ("not audio");
    file ("bad.state").replaceWithText ("VC2! but not a state");
    file ("sub").createDirectory();
    file ("folder.wav").createDirectory();
    // Creating a file inside makes full.wav a folder that is not empty, beside the empty
    // folder.wav. Both must be refused as an output and still be there afterwards.
    file ("full.wav").getChildFile ("inside.txt").create();
    file ("shot.png").createDirectory();
    ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), false));
    // The name looks like an audio file, but reading it would never come to an end.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("zero.wav"), false));
    ASSERT_EQ (mkfifo (file ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // A hard link has no target to resolve: the two paths differ, and only the identity of the
    // file on disk shows that they are the same.
    ASSERT_EQ (link (file ("in.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);

    // Files whose data chunk declares 3 s while only 0.1 s made it to the disk.
    for (const char* name : { "cut.wav", "cut.aif" })
    {
        constexpr int declared = 144000, held = 4800, bytesPerFrame = 2 * 2;
        const auto cut = writeAudio (name, noise (2, declared, 14), 16);
        // The end is cut off after writing, so the header keeps its claim: (144000 - 4800) * 4 =
        // 556800 bytes go, and 4800 frames or 0.1 s remain.
        std::filesystem::resize_file (cut.getFullPathName().toStdString(),
                                      static_cast<std::uintmax_t> (cut.getSize() - (declared - held) * bytesPerFrame));
    }

    const auto inputBefore = file ("in.wav").loadFileAsString();
    // The list is taken once all the fixtures exist, so whatever is added later comes from a
    // refused render.
    const auto namesBefore = names();

    struct Case
    {
        juce::StringArray args;
        int code;
        const char* message;
    };
    // The code tells two kinds of refusal apart: badCommandLine for arguments that are wrong in
    // themselves or name the input as an output, failed for files and folders that cannot be used.
    // The input is recognised through a detour, a symbolic link in either direction and a hard
    // link.
    const Case cases[] = {
        { { "missing.wav", "out.wav" }, RenderCommand::failed, "does not exist" },
        { { "notes.wav", "out.wav" }, RenderCommand::failed, "is not a WAV, AIFF or FLAC file" },
        { { "surround.wav", "out.wav" }, RenderCommand::failed, "has 3 channels" },
        { { "sub", "out.wav" }, RenderCommand::failed, "is a folder" },
        { { "pipe.wav", "out.wav" }, RenderCommand::failed, "cannot be read from a pipe" },
        { { "zero.wav", "out.wav" }, RenderCommand::failed, "is a device" },
        { { "cut.wav", "out.wav" }, RenderCommand::failed, "is cut short: its header declares 3.000 s (144000 frames) but the file holds only 0.100 s (4800 frames)" },
        { { "cut.aif", "out.wav" }, RenderCommand::failed, "is cut short: its header declares 3.000 s (144000 frames) but the file holds only 0.100 s (4800 frames)" },
        { { "in.wav", "out.mp3" }, RenderCommand::badCommandLine, "unknown format" },
        { { "in.wav", "nofolder/out.wav" }, RenderCommand::failed, "does not exist" },
        { { "in.wav", "folder.wav" }, RenderCommand::failed, "it is a folder" },
        { { "in.wav", "full.wav" }, RenderCommand::failed, "it is a folder" },
        { { "in.wav", "pipe.wav" }, RenderCommand::failed, "it is a pipe" },
        { { "in.wav", "out.wav", "--snapshot", "window.jpg" }, RenderCommand::badCommandLine, "must be a .png file" },
        { { "in.wav", "out.wav", "--snapshot", "nofolder/window.png" }, RenderCommand::failed, "does not exist" },
        { { "in.wav", "out.wav", "--snapshot", "shot.png" }, RenderCommand::failed, "it is a folder" },
        { { "in.wav", "out.wav", "--save-state", "nofolder/s.state" }, RenderCommand::failed, "does not exist" },
        { { "in.wav", "out.wav", "--save-state", "sub" }, RenderCommand::failed, "it is a folder" },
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
        { { "in.wav", "out.wav", "--state", "sub" }, RenderCommand::failed, "is a folder" },
        { { "in.wav", "out.wav", "--state", "pipe.wav" }, RenderCommand::failed, "cannot be read from a pipe" },
        { { "in.wav", "in.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "in.wav", "sub/../in.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "in.wav", "link.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "link.wav", "in.wav" }, RenderCommand::badCommandLine, "names the input file" },
        { { "in.wav", "hard.wav" }, RenderCommand::badCommandLine, "OUTPUT names the input file" },
        { { "in.wav", "out.wav", "--save-state", "in.wav" }, RenderCommand::badCommandLine, "names the input file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (render (c.args), c.code);
        EXPECT_NE (err.find (c.message), std::string::npos) << err;
        // Exactly one line break means one line of reason, without a usage text or a second
        // message after it.
        EXPECT_EQ (std::count (err.begin(), err.end(), '\n'), 1) << err;
        // This is checked after each case, so that the trace names the arguments that let an
        // output through.
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_FALSE (file ("out.mp3").exists());
    }

    EXPECT_EQ (file ("in.wav").loadFileAsString(), inputBefore);
    // The names are compared as a whole, which also catches temporary files whose names the test
    // cannot know.
    EXPECT_EQ (names(), namesBefore) << "no temporary file may be left behind, and no folder replaced";
    EXPECT_TRUE (file ("folder.wav").isDirectory());
    EXPECT_TRUE (file ("full.wav").getChildFile ("inside.txt").existsAsFile());
}

TEST_F (Render, FailedRenderKeepsAnExistingOutput)
{
    writeAudio ("in.wav", noise (2, 1000, 11));
    file ("out.wav").replaceWithText ("an earlier render");
    file ("bad.state").replaceWithText ("nonsense");

    // The state is refused after OUTPUT has been named, so an output emptied or removed early
    // would lose the earlier render.
    EXPECT_EQ (render ({ "in.wav", "out.wav", "--state", "bad.state" }), RenderCommand::failed);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
}

TEST_F (Render, SnapshotPicturesTheWindow)
{
    writeAudio ("in.wav", noise (2, 4800, 12));
    ASSERT_EQ (render ({ "in.wav", "out.wav", "--snapshot", "window.png", "--quiet" }), RenderCommand::success) << err;

    const auto image = juce::ImageFileFormat::loadFrom (file ("window.png"));
    ASSERT_TRUE (image.isValid());
    // The size is that of the plug-in's window, so a change to its layout has to be followed here.
    EXPECT_EQ (image.getWidth(), 988);
    EXPECT_EQ (image.getHeight(), 586);
    // A corner and the centre must differ in colour, since a blank picture would have the right
    // size too.
    EXPECT_NE (image.getPixelAt (10, 10), image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));
}
