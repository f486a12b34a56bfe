#include "RenderFixture.h"
#include "Signals.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <filesystem>

using namespace Signals;

namespace
{
    using Batch = RenderFixture;

    juce::var json (const std::string& text)
    {
        juce::var parsed;
        const auto result = juce::JSON::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), parsed);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n"
                                     << text;
        return parsed;
    }

    juce::var jsonIn (const juce::File& file) { return json (file.loadFileAsString().toStdString()); }

    const juce::Array<juce::var>& filesOf (const juce::var& report)
    {
        static const juce::Array<juce::var> none;
        const auto* files = report["files"].getArray();
        return files != nullptr ? *files : none;
    }

    // Where two texts first differ, with a little of each, rather than both whole.
    std::string firstDifference (const std::string& a, const std::string& b)
    {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        const auto from = at > 200 ? at - 200 : 0;
        return "at byte " + std::to_string (at) + ":\n" + a.substr (from, 300) + "\n---\n" + b.substr (from, 300);
    }

    bool contains (const std::string& text, const juce::String& part) { return text.find (part.toStdString()) != std::string::npos; }

    juce::AudioBuffer<float> stereo (const Signal& left, const Signal& right)
    {
        juce::AudioBuffer<float> buffer (2, static_cast<int> (left.size()));
        buffer.copyFrom (0, 0, left.data(), buffer.getNumSamples());
        buffer.copyFrom (1, 0, right.data(), buffer.getNumSamples());
        return buffer;
    }

    // A tone in each band, far from the crossovers; the High Mid one in opposite polarity.
    juce::AudioBuffer<float> highMidOutOfPhase (int length)
    {
        Signal left (static_cast<size_t> (length), 0.0f), right (left);
        const double tones[] = { 60.0, 300.0, 2450.0, 15000.0 };
        for (size_t band = 0; band < 4; ++band)
        {
            const auto tone = sine (tones[band], 48000.0, length, 0.2f);
            for (size_t i = 0; i < tone.size(); ++i)
            {
                left[i] += tone[i];
                right[i] += band == 2 ? -tone[i] : tone[i];
            }
        }
        return stereo (left, right);
    }
}

// A folder of two good files, a WAV cut short and a text file named .wav, rendered into another:
// every file listed in the report in the folder's order, each once, the two bad ones with their
// reasons (also on the error stream), the good ones rendered, exit status 1. The same folder
// with one job and with two gives the same report, byte for byte; so does its analysis with
// settings, where each job processes with an instance of its own.
TEST_F (Batch, FolderOfGoodAndBadFilesListsEveryFileAndRendersTheGoodOnes)
{
    ASSERT_TRUE (file ("in").createDirectory() && file ("out").createDirectory());
    writeAudio ("in/a.wav", noise (2, 96000, 1));
    writeAudio ("in/b.flac", noise (2, 30000, 2), 16);
    {
        constexpr int declared = 144000, held = 4800, bytesPerFrame = 2 * 2;
        const auto cut = writeAudio ("in/cut.wav", noise (2, declared, 3), 16);
        std::filesystem::resize_file (cut.getFullPathName().toStdString(),
                                      static_cast<std::uintmax_t> (cut.getSize() - (declared - held) * bytesPerFrame));
    }
    file ("in/notes.wav").replaceWithText ("not audio");
    // Not audio files by name, hidden, or not files: left out of the list.
    file ("in/readme.txt").replaceWithText ("a b c");
    writeAudio ("in/.hidden.wav", noise (2, 100, 4));
    file ("in/folder.wav").createDirectory();

    const char* expectedInputs[] = { "in/a.wav", "in/b.flac", "in/cut.wav", "in/notes.wav" };
    std::string reports[2], analyses[2];
    for (const int jobs : { 1, 2 })
    {
        SCOPED_TRACE (jobs);
        const auto n = juce::String (jobs);
        EXPECT_EQ (render ({ "in", "--output-dir", "out", "--jobs", n, "--report", "render" + n + ".json" }), RenderCommand::failed) << err;
        EXPECT_TRUE (contains (err, "in/cut.wav\" is cut short")) << err;
        EXPECT_TRUE (contains (err, "in/notes.wav\" is not a WAV, AIFF or FLAC file")) << err;
        EXPECT_LT (out.find ("in/a.wav"), out.find ("in/b.flac")) << out;
        EXPECT_TRUE (contains (out, "2 of 4 files rendered; 2 failed: \"in/cut.wav\", \"in/notes.wav\"\n")) << out;

        const juce::StringArray written ([&] {
            juce::StringArray names;
            for (const auto& entry : std::filesystem::directory_iterator (file ("out").getFullPathName().toStdString()))
                names.add (entry.path().filename().c_str());
            names.sort (false);
            return names;
        }());
        EXPECT_EQ (written, (juce::StringArray { "a.wav", "b.flac" }));
        EXPECT_EQ (read (file ("out/b.flac")).getNumSamples(), 30000);

        const auto report = jsonIn (file ("render" + n + ".json"));
        const auto& files = filesOf (report);
        ASSERT_EQ (files.size(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (files[i]["input"].toString(), expectedInputs[i]);
            EXPECT_EQ (files[i]["output"].toString(), juce::String ("out/") + juce::String (expectedInputs[i]).fromLastOccurrenceOf ("/", false, false));
            EXPECT_EQ (files[i]["status"].toString(), i < 2 ? "ok" : "error");
        }
        EXPECT_TRUE (files[2]["error"].toString().contains ("is cut short"));
        EXPECT_FALSE (files[3].hasProperty ("before"));
        EXPECT_TRUE (files[0].hasProperty ("after"));
        reports[jobs - 1] = file ("render" + n + ".json").loadFileAsString().toStdString();

        EXPECT_EQ (render ({ "--analyze", "in", "--set", "w4=180", "--jobs", n, "--report", "-", "--quiet" }), RenderCommand::failed) << err;
        analyses[jobs - 1] = out;
        EXPECT_EQ (filesOf (json (out)).size(), 4);
    }
    EXPECT_TRUE (reports[0] == reports[1]) << firstDifference (reports[0], reports[1]);
    EXPECT_TRUE (analyses[0] == analyses[1]) << firstDifference (analyses[0], analyses[1]);
}

// Names are checked before anything is rendered: two inputs landing on the same output or
// plot, an output that would replace an input, the run's own files clashing with an output.
TEST_F (Batch, NamesThatWouldClashAreRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE (file ("x").createDirectory() && file ("y").createDirectory() && file ("out").createDirectory());
    writeAudio ("x/a.wav", noise (2, 4800, 5));
    writeAudio ("y/a.wav", noise (2, 4800, 6));
    writeAudio ("y/a.flac", noise (2, 4800, 7), 16);
    writeAudio ("y/b.wav", noise (2, 4800, 8));
    const auto namesBefore = names();

    struct Case
    {
        juce::StringArray args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        { { "x/a.wav", "y/a.wav", "--output-dir", "out" }, RenderCommand::badCommandLine, "\"x/a.wav\" and \"y/a.wav\" would both be written to" },
        { { "x", "y", "--output-dir", "out" }, RenderCommand::badCommandLine, "would both be written to" },
        { { "x", "--output-dir", "x" }, RenderCommand::badCommandLine, "names the input file" },
        { { "x/a.wav", "y/b.wav", "--output-dir", "y" }, RenderCommand::badCommandLine, "output \"y/b.wav\" names the input file" },
        { { "--analyze", "y", "--plot-dir", "out" }, RenderCommand::badCommandLine, "\"y/a.flac\" and \"y/a.wav\" would both be written to" },
        { { "--analyze", "x", "y/b.wav", "--plot", "p.png" }, RenderCommand::badCommandLine, "--plot draws one file" },
        { { "x/a.wav", "--output-dir", "out", "--report", "out/a.wav" }, RenderCommand::badCommandLine, "--report names the same file as output" },
        { { "x/a.wav", "--output-dir", "out", "--save-state", "x/a.wav" }, RenderCommand::badCommandLine, "--save-state names the input file" },
        { { "x/a.wav", "--output-dir", "y/b.wav" }, RenderCommand::failed, "--output-dir \"" },
        { { "x/a.wav", "y/a.wav", "y/b.wav" }, RenderCommand::badCommandLine, "to render several files give --output-dir DIR" },
        { { "--analyze", "x", "--output-dir", "out" }, RenderCommand::badCommandLine, "--analyze writes no audio" },
        { { "x", "--output-dir", "out", "--snapshot", "s.png" }, RenderCommand::badCommandLine, "--snapshot pictures the window after rendering one file" },
        { { "--analyze", "x", "--jobs", "0" }, RenderCommand::badCommandLine, "--jobs expects a whole number from 1 to 256" },
        { { "--analyze", "x", "--correlation-limit", "-2" }, RenderCommand::badCommandLine, "--correlation-limit expects a number from -1 to 1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (render (c.args), c.code);
        EXPECT_TRUE (contains (err, c.message)) << err;
        EXPECT_EQ (std::count (err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ (names(), namesBefore);
        EXPECT_EQ (file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    }
}

// The report, the plots and --check: a file that folds to mono and one with a band out of
// phase. A verdict changes the exit status only with --check, a failed file wins over a failed
// verdict, and a render is judged by its output: here one folded to mono by the Mono Check.
TEST_F (Batch, ReportPlotsAndCheckFollowEachFilesVerdict)
{
    const int length = 3 * 48000;
    const auto same = Signals::noise (length, 9);
    writeAudio ("pass.wav", stereo (same, same));
    writeAudio ("fail.wav", highMidOutOfPhase (length));

    ASSERT_EQ (render ({ "--analyze", "pass.wav", "fail.wav", "--plot-dir", ".", "--report", "-" }), RenderCommand::success) << err;
    const auto report = json (out);
    const auto& files = filesOf (report);
    ASSERT_EQ (files.size(), 2);
    EXPECT_EQ (files[0]["verdict"].toString(), "pass");
    EXPECT_EQ (files[1]["verdict"].toString(), "fail");
    EXPECT_TRUE (files[1]["reasons"][0].toString().startsWith ("High Mid: correlation")) << files[1]["reasons"][0].toString();
    EXPECT_FALSE (files[1].hasProperty ("after"));
    EXPECT_TRUE (contains (err, "Verdict   fail")) << err; // the summary, out of the report's way
    for (const char* plot : { "pass.png", "fail.png" })
    {
        const auto picture = juce::ImageFileFormat::loadFrom (file (plot));
        EXPECT_EQ (picture.getWidth(), 1400) << plot;
    }

    struct Case
    {
        juce::StringArray args;
        int code;
        bool failingVerdict;
    };
    const Case cases[] = {
        { { "--analyze", "pass.wav", "fail.wav", "--check", "--quiet" }, RenderCommand::verdictFailed, true },
        { { "--analyze", "pass.wav", "--check", "--quiet" }, RenderCommand::success, false },
        { { "--analyze", "missing.wav", "fail.wav", "--check", "--quiet" }, RenderCommand::failed, true },
        { { "--analyze", "fail.wav", "--correlation-limit", "-1", "--out-of-phase-below", "-1", "--check", "--quiet" }, RenderCommand::success, false },
        { { "fail.wav", "out.wav", "--check", "--quiet" }, RenderCommand::verdictFailed, true },
        { { "fail.wav", "out.wav", "--set", "mono=On", "--check", "--quiet" }, RenderCommand::success, false },
        { { "--analyze", "fail.wav", "--set", "mono=On", "--check", "--quiet" }, RenderCommand::success, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (render (c.args), c.code) << err;
        // The files a failing check speaks of are named, quiet or not.
        EXPECT_EQ (contains (err, "--check: the mono verdict is \"fail\" for \"fail.wav\"\n"), c.failingVerdict) << err;
    }

    // With settings, the analysis measures the processed signal beside the input, and writes no audio.
    auto expectedNames = names();
    expectedNames.addArray ({ "fail.json", "fail-after.png" });
    expectedNames.sort (false);
    ASSERT_EQ (render ({ "--analyze", "fail.wav", "--set", "mono=On", "--report", "fail.json", "--plot", "fail-after.png" }), RenderCommand::success) << err;
    const auto processed = filesOf (jsonIn (file ("fail.json")))[0];
    EXPECT_FALSE (processed.hasProperty ("output"));
    EXPECT_LT (static_cast<double> (processed["before"]["bands"][2]["correlation"]), -0.99);
    EXPECT_GT (static_cast<double> (processed["after"]["bands"][2]["correlation"]), 0.99);
    EXPECT_EQ (processed["verdict"].toString(), "pass");
    EXPECT_TRUE (contains (out, "before  after")) << out;
    EXPECT_EQ (names(), expectedNames);
}

// The folders a batch writes into are made when missing and must be folders; a place that takes
// no new file is found before anything is worked on, with the system's reason.
TEST_F (Batch, OutputFoldersAreMadeAndUnwritablePlacesRefusedBeforeTheWork)
{
    writeAudio ("a.wav", noise (2, 4800, 1));
    writeAudio ("b.wav", noise (2, 4800, 2));

    ASSERT_EQ (render ({ "a.wav", "b.wav", "--output-dir", "new/rendered", "--plot-dir", "new/plots", "--quiet" }), RenderCommand::success) << err;
    for (const char* written : { "new/rendered/a.wav", "new/rendered/b.wav", "new/plots/a.png", "new/plots/b.png" })
        EXPECT_TRUE (file (written).existsAsFile()) << written;

    struct Case
    {
        juce::StringArray args;
        const char* reason;
    };
    const Case cases[] = {
        { { "a.wav", "b.wav", "--output-dir", "a.wav" }, "a.wav\" is a file, not a folder" },
        { { "--analyze", "a.wav", "b.wav", "--plot-dir", "b.wav" }, "b.wav\" is a file, not a folder" },
        { { "--analyze", "a.wav", "--report", "/proc/daredo-report.json" }, "daredo-report.json\": No such file or directory" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto before = names();
        EXPECT_EQ (render (c.args), RenderCommand::failed) << err;
        EXPECT_TRUE (contains (err, c.reason)) << err;
        EXPECT_TRUE (out.empty()) << "refused before any file was worked on: " << out;
        EXPECT_EQ (names(), before);
    }
}

// The verdict's defaults, each from both sides of its boundary (the tests elsewhere set their
// own): a stretch out of phase shorter and longer than 1.0 s, a whole-file correlation above and
// below -0.2.
TEST_F (Batch, DefaultVerdictBoundaries)
{
    const int length = 8 * 48000;
    const auto first = Signals::noise (length, 21), second = Signals::noise (length, 22);

    // Out of phase from 2 s on for `seconds`, in phase elsewhere.
    auto invertedFor = [&] (double seconds) {
        auto right = first;
        for (size_t i = 2 * 48000; i < 2 * 48000 + static_cast<size_t> (seconds * 48000.0); ++i)
            right[i] = -right[i];
        return stereo (first, right);
    };
    // Correlated by `c` throughout.
    auto correlatedBy = [&] (float c) {
        Signal right (first.size());
        for (size_t i = 0; i < right.size(); ++i)
            right[i] = c * first[i] + std::sqrt (1.0f - c * c) * second[i];
        return stereo (first, right);
    };

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> signal;
        const char* verdict;
        const char* reason;
    };
    const Case cases[] = {
        { "short.wav", invertedFor (0.7), "pass", "" },
        { "long.wav", invertedFor (1.3), "fail", ": out of phase 0:01.9" },
        { "above.wav", correlatedBy (-0.15f), "pass", "" },
        { "below.wav", correlatedBy (-0.25f), "fail", "broadband: correlation" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeAudio (c.name, c.signal);
        ASSERT_EQ (render ({ "--analyze", c.name, "--report", "-", "--quiet" }), RenderCommand::success) << err;
        const auto entry = filesOf (json (out))[0];
        EXPECT_EQ (entry["verdict"].toString(), c.verdict);
        const auto* reasons = entry["reasons"].getArray();
        ASSERT_NE (reasons, nullptr);
        EXPECT_EQ (reasons->isEmpty(), juce::String (c.reason).isEmpty());
        if (! reasons->isEmpty())
        {
            EXPECT_TRUE (reasons->getFirst().toString().contains (c.reason)) << reasons->getFirst().toString();
        }
    }
}

// A sine at a quarter of the sample rate, 45 degrees off the samples: its peaks fall halfway
// between them, 3 dB above the highest sample. The true peak says so on the threads of its own a
// run gives the analysis while a core is free, as on one thread.
TEST_F (Batch, TruePeakFindsPeaksBetweenSamplesOnEveryPath)
{
    const int length = 2 * 48000;
    Signal tone (static_cast<size_t> (length));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::halfPi * static_cast<double> (i) + juce::MathConstants<double>::pi / 4.0));
    writeAudio ("between.wav", stereo (tone, tone));

    double truePeaks[2] {};
    for (const int jobs : { 2, 1 })
    {
        SCOPED_TRACE (jobs);
        ASSERT_EQ (render ({ "--analyze", "between.wav", "--jobs", juce::String (jobs), "--report", "-", "--quiet" }), RenderCommand::success) << err;
        const auto before = filesOf (json (out))[0]["before"];
        const double samplePeak = before["peak_dbfs"][0];
        truePeaks[jobs - 1] = before["true_peak_dbtp"];
        EXPECT_NEAR (samplePeak, -9.03, 0.01);
        EXPECT_NEAR (truePeaks[jobs - 1], -6.02, 0.1);
    }
    EXPECT_NEAR (truePeaks[0], truePeaks[1], 0.01);
}
