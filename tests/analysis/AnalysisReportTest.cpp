/*
 * Checks the JSON report by building files from generated signals, writing them out and reading
 * the text back with a separate parser, so that escaping and structure are tested together with
 * the values. A second test feeds the quoting function raw bytes and compares its exact output.
 * The signals are chosen so that the expected results follow from their construction: equal
 * channels, a stretch with one channel negated, and silence.
 */
#include "RenderTestSignals.h"
#include "Signals.h"
#include "analysis/AnalysisReport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <regex>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;

    auto measured (const Signal& left, const Signal& right) { return RenderTestSignals::measureWhole (rate, left, right); }

    // A figure written as "-1" reads back as an integer.
    bool isNumber (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); }

    // Builds the entry of a file that was only analysed: no output, no second analysis, and a
    // verdict on the input. The fields are read from the measures first and the measures moved
    // last, since a moved-from object no longer has to hold them.
    AnalysisReport::File fileOf (const std::string& input, AnalysisReport::Measures before)
    {
        AnalysisReport::File file;
        file.input = input;
        file.sampleRate = before.stereo.sampleRate;
        file.frames = before.stereo.frames;
        file.crossovers = before.stereo.crossovers;
        file.verdict = MonoVerdict::of (before.stereo);
        file.before = std::move (before);
        return file;
    }
}

// A report of a processed file with a stretch out of phase, a silent file and a file that
// failed, under names with quotes, control characters and bytes that are not UTF-8: it parses
// back as JSON, with every figure in its place and null where a figure is undefined.
TEST (AnalysisReport, ParsesBackWithEveryFigureInItsPlace)
{
    const int length = 3 * static_cast<int> (rate);
    const auto a = noise (length, 5);
    auto opposite = a;
    // Negates samples 44100 up to 110250 of the right channel, which is 1.0 s to 2.5 s of the
    // three seconds.
    for (size_t i = static_cast<size_t> (rate); i < static_cast<size_t> (2.5 * rate); ++i)
        opposite[i] = -a[i];

    auto processed = fileOf ("mix \"final\".wav", measured (a, opposite));
    processed.output = "out/M\xc3\xbcller\\wide.wav";
    processed.after = measured (a, a);
    // Replaces the verdict that fileOf drew from the input. The channels of the processed signal
    // are equal, so a pass below shows that this one was reported.
    processed.verdict = MonoVerdict::of (processed.after->stereo);
    const Signal silence (static_cast<size_t> (length), 0.0f);
    const auto silent = fileOf ("quiet\tone\n.wav", measured (silence, silence));
    AnalysisReport::File failed;
    // The length of 14 covers the whole literal without its terminator: 3 letters, 2 malformed
    // bytes, 8 characters of name and 1 control character.
    failed.input = std::string ("bad\xff\xc3name.wav\x01", 14);
    failed.error = "input is cut short";

    const auto text = AnalysisReport::json ({ processed, silent, failed });
    // JSON has no literal for these values, so an undefined figure printed as a plain number would
    // break the report. The word boundaries keep the match from firing inside longer words.
    EXPECT_FALSE (std::regex_search (text, std::regex (R"(\b(nan|NaN|inf|Infinity)\b)"))) << text;

    juce::var report;
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), report);
    // Stops the test here on failure, with the text shown, because everything below reads from the
    // parsed report.
    ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage() << "\n"
                                 << text;
    EXPECT_EQ (static_cast<int> (report["schema"]), 1);
    const auto* files = report["files"].getArray();
    ASSERT_NE (files, nullptr);
    ASSERT_EQ (files->size(), 3);

    const auto& first = (*files)[0];
    EXPECT_EQ (first["input"].toString(), "mix \"final\".wav");
    // The path holds a two-byte letter that must survive unchanged and a backslash that must be
    // escaped and restored.
    EXPECT_EQ (first["output"].toString(), juce::String::fromUTF8 ("out/M\xc3\xbcller\\wide.wav"));
    EXPECT_EQ (first["status"].toString(), "ok");
    EXPECT_EQ (static_cast<double> (first["sample_rate"]), rate);
    EXPECT_EQ (static_cast<juce::int64> (first["frames"]), length);
    EXPECT_DOUBLE_EQ (static_cast<double> (first["seconds"]), 3.0);
    EXPECT_EQ (first["crossovers_hz"].toString(), juce::var (juce::Array<juce::var> { 120, 1000, 6000 }).toString());
    const auto& before = first["before"];
    EXPECT_NEAR (static_cast<double> (before["peak_dbfs"][0]), toDb (peak (a)), 0.01);
    EXPECT_LT (static_cast<double> (before["true_peak_dbtp"]), 0.0);
    EXPECT_TRUE (isNumber (before["loudness_lufs"]));
    EXPECT_TRUE (isNumber (before["mono_loudness_lufs"]));
    EXPECT_EQ (before["broadband"]["name"].toString(), "broadband");
    // The whole signal reaches up to half the sample rate, here 22050 Hz.
    EXPECT_NEAR (static_cast<double> (before["broadband"]["high_hz"]), rate / 2.0, 1e-9);
    const auto* bands = before["bands"].getArray();
    ASSERT_EQ (bands->size(), 4);
    const char* names[] = { "Low", "Low Mid", "High Mid", "High" };
    for (int b = 0; b < 4; ++b)
    {
        const auto& band = (*bands)[b];
        EXPECT_EQ (band["name"].toString(), names[b]);
        // Compared with the figure in memory; the tolerance leaves room for rounding in the text.
        EXPECT_NEAR (static_cast<double> (band["correlation"]), *processed.before.stereo.bands[static_cast<size_t> (b)].correlation, 1e-4);
        for (const char* key : { "correlation_min", "correlation_p5", "side_share", "mono_fold_db" })
            EXPECT_TRUE (isNumber (band[key])) << key;
    }
    // Neighbouring bands share their edge: the lowest starts at 0, and the next runs from the
    // first crossover to the second, 120 to 1000 Hz.
    EXPECT_EQ (static_cast<double> ((*bands)[0]["low_hz"]), 0.0);
    EXPECT_EQ (static_cast<double> ((*bands)[1]["low_hz"]), 120.0);
    EXPECT_EQ (static_cast<double> ((*bands)[1]["high_hz"]), 1000.0);
    const auto* stretches = before["out_of_phase"].getArray();
    // Noise negated as a whole is out of phase at all frequencies, so there is one stretch for
    // broadband and one for each of the four bands: 1 + 4 = 5.
    ASSERT_EQ (stretches->size(), 5);
    EXPECT_EQ ((*stretches)[0]["band"].toString(), "broadband");
    // A correlation needs a span of samples, so the edges of the stretch can only be expected near
    // 1.0 s and 2.5 s.
    EXPECT_NEAR (static_cast<double> ((*stretches)[0]["start"]), 1.0, 0.2);
    EXPECT_NEAR (static_cast<double> ((*stretches)[0]["end"]), 2.5, 0.2);
    EXPECT_LT (static_cast<double> ((*stretches)[0]["lowest"]), -0.9);
    EXPECT_EQ (first["after"]["out_of_phase"].getArray()->size(), 0);
    EXPECT_EQ (first["verdict"].toString(), "pass");
    EXPECT_EQ (first["reasons"].getArray()->size(), 0);

    const auto& quiet = (*files)[1];
    EXPECT_EQ (quiet["input"].toString(), "quiet\tone\n.wav");
    // What was not produced is left out altogether, whereas a figure that was measured but is
    // undefined is written as null.
    EXPECT_FALSE (quiet.hasProperty ("output"));
    EXPECT_FALSE (quiet.hasProperty ("after"));
    EXPECT_EQ (quiet["verdict"].toString(), "silent");
    // A null parses to a void var. Silence has no level in decibels and no correlation, so these
    // figures are undefined rather than zero.
    for (const char* key : { "true_peak_dbtp", "loudness_lufs", "mono_loudness_lufs" })
        EXPECT_TRUE (quiet["before"][key].isVoid()) << key;
    EXPECT_TRUE (quiet["before"]["peak_dbfs"][1].isVoid());
    EXPECT_TRUE (quiet["before"]["bands"][2]["correlation"].isVoid());
    EXPECT_TRUE (quiet["before"]["broadband"]["mono_fold_db"].isVoid());

    const auto& bad = (*files)[2];
    EXPECT_EQ (bad["status"].toString(), "error");
    EXPECT_EQ (bad["error"].toString(), "input is cut short");
    // Two bytes are malformed, 0xff, which never occurs in UTF-8, and 0xc3, a lead byte followed
    // by a plain "n". Each becomes its own U+FFFD, and the control character comes back through
    // its escape.
    EXPECT_EQ (bad["input"].toString(), juce::String::fromUTF8 ("bad\xef\xbf\xbd\xef\xbf\xbdname.wav\x01"));
    EXPECT_FALSE (bad.hasProperty ("before"));
    EXPECT_FALSE (bad.hasProperty ("verdict"));
}

// Each kind of malformed UTF-8 is replaced, byte by byte, and well-formed text of every length kept.
TEST (AnalysisReport, QuotesAnyBytesAsValidJson)
{
    // Input bytes and the exact text expected for them, surrounding quotes included.
    struct Case
    {
        std::string raw, json;
    };
    const std::string replacement = "\xef\xbf\xbd";
    // The control characters need an explicit length, as the leading zero byte would otherwise end
    // the string at once. The slash stays as it is, while 0x7f is escaped like the characters
    // below 0x20. In the malformed cases the number of replacements equals the number of bad
    // bytes: the three bytes of a surrogate give three, not one.
    const Case cases[] = {
        { "a\"b\\c/", R"("a\"b\\c/")" },
        { std::string ("\x00\x1f\x7f", 3), R"("\u0000\u001f\u007f")" },
        { "\xc3\xbc \xe2\x80\x93 \xf0\x9f\x8e\xb5", "\"\xc3\xbc \xe2\x80\x93 \xf0\x9f\x8e\xb5\"" },
        { "\xc0\xaf", "\"" + replacement + replacement + "\"" },                                     // overlong '/'
        { "\xed\xa0\x80", "\"" + replacement + replacement + replacement + "\"" },                   // a surrogate
        { "\xf4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\"" }, // above U+10FFFF
        { "x\xe2\x80", "\"x" + replacement + replacement + "\"" },                                   // cut short at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ (AnalysisReport::quoted (c.raw), c.json);
}
