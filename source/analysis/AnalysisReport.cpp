/*
 * Builds the report as one string, from the outside in: json() writes the top object and hands
 * each entry to file(), which calls measures() for the signal before processing and, when there is
 * one, after it; measures() in turn calls band() for the broadband figures and for each band.
 * Members writes objects and list() writes arrays. Both take the indent of the line they start on,
 * so a nested value is given its parent's indent plus two. Values reach Members::add() as finished
 * JSON, so text has to go through quoted() first.
 */
#include "AnalysisReport.h"

#include "AnalysisText.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
    // Decimals kept: correlations and shares to a ten-thousandth, levels to a hundredth of a
    // decibel, crossovers to a tenth of a hertz.
    constexpr int figureDecimals = 4, levelDecimals = 2, hertzDecimals = 1;

    // NaN and infinity have no form in JSON, so both become null, as an empty optional does. A
    // plain double converts to the optional, so rates and times can be passed too.
    std::string number (std::optional<double> value, int decimals)
    {
        return value && std::isfinite (*value) ? AnalysisText::number (*value, decimals) : "null";
    }

    std::optional<double> decibels (float gain)
    {
        // Written as a negation so that NaN is turned away along with zero and negative gains,
        // none of which has a level in decibels.
        if (! (gain > 0.0f))
            return std::nullopt;
        // A gain of 1.0 gives 0 and 0.5 gives about -6.02.
        return 20.0 * std::log10 (static_cast<double> (gain));
    }

    // Members of an object written one to a line at an indent, or on one line.
    class Members
    {
    public:
        // Keeps a reference to the target, which must outlive this object. The opening brace is
        // written at once, and close() has to be called to balance it, since no destructor does.
        Members (std::string& target, int indent, bool oneLine = false)
            : out (target), indentation (static_cast<size_t> (indent), ' '), inline_ (oneLine)
        {
            out += "{";
        }

        // The key is written without escaping, so it must hold nothing that JSON would need
        // escaped.
        Members& add (const char* key, const std::string& value)
        {
            out += first ? "" : ",";
            // On one line the members read {"a": 1, "b": 2}; otherwise each starts a new line two
            // spaces deeper than the braces.
            out += inline_ ? (first ? "" : " ") : "\n" + indentation + "  ";
            out += "\"" + std::string (key) + "\": " + value;
            first = false;
            return *this;
        }

        // An object that got no members closes on the same line as {} in either form.
        void close() { out += inline_ || first ? "}" : "\n" + indentation + "}"; }

    private:
        std::string& out;
        std::string indentation;
        bool inline_, first = true;
    };

    std::string band (const StereoAnalysis::BandFigures& figures, int index, const StereoAnalysis::Figures& all)
    {
        // The broadband entry has no crossovers to bound it and runs from 0 Hz to half the sample
        // rate, so to 24000 at 48 kHz.
        const auto edges = index == StereoAnalysis::broadband ? std::array<double, 2> { 0.0, all.sampleRate / 2.0 }
                                                              : StereoAnalysis::bandEdges (all.crossovers, index, all.sampleRate);
        std::string text;
        Members (text, 0, true)
            .add ("name", AnalysisReport::quoted (AnalysisText::bandName (index)))
            .add ("low_hz", number (edges[0], hertzDecimals))
            .add ("high_hz", number (edges[1], hertzDecimals))
            .add ("correlation", number (figures.correlation, figureDecimals))
            .add ("correlation_min", number (figures.correlationMin, figureDecimals))
            .add ("correlation_p5", number (figures.correlationP5, figureDecimals))
            .add ("side_share", number (figures.sideShare, figureDecimals))
            .add ("mono_fold_db", number (figures.monoFoldDb, levelDecimals))
            .close();
        return text;
    }

    // The writer is called once for each item, in order, and must return finished JSON. The first
    // line break comes from the caller's position, so only the items and the closing bracket are
    // indented here.
    template <typename Items, typename Write>
    std::string list (const Items& items, int indent, Write write)
    {
        if (items.empty())
            return "[]";
        const std::string inner (static_cast<size_t> (indent) + 2, ' ');
        std::string text = "[";
        for (size_t i = 0; i < items.size(); ++i)
            text += (i == 0 ? "\n" : ",\n") + inner + write (items[i]);
        return text + "\n" + std::string (static_cast<size_t> (indent), ' ') + "]";
    }

    std::string measures (const AnalysisReport::Measures& m, int indent)
    {
        const auto& stereo = m.stereo;
        std::string text;
        Members members (text, indent);
        // A silent channel gives null in its own place, so the array keeps two entries and the
        // order of the channels.
        members.add ("peak_dbfs", "[" + number (decibels (stereo.peak[0]), levelDecimals) + ", "
                                      + number (decibels (stereo.peak[1]), levelDecimals) + "]")
            .add ("true_peak_dbtp", number (m.loudness.truePeakDbtp, levelDecimals))
            .add ("loudness_lufs", number (m.loudness.loudnessLufs, levelDecimals))
            .add ("mono_loudness_lufs", number (m.loudness.monoLoudnessLufs, levelDecimals))
            .add ("broadband", band (stereo.whole, StereoAnalysis::broadband, stereo));
        // list() hands over items and not their positions, so the band numbers are themselves the
        // items: each one picks the figures and also gives the name and the edges.
        std::vector<int> bandIndices { 0, 1, 2, 3 };
        members.add ("bands", list (bandIndices, indent + 2, [&] (int b) { return band (stereo.bands[static_cast<size_t> (b)], b, stereo); }));
        members.add ("out_of_phase", list (stereo.outOfPhase, indent + 2, [] (const StereoAnalysis::Stretch& stretch) {
                         std::string item;
                         Members (item, 0, true)
                             .add ("band", AnalysisReport::quoted (AnalysisText::bandName (stretch.band)))
                             .add ("start", number (stretch.start, 1))
                             .add ("end", number (stretch.end, 1))
                             .add ("lowest", number (stretch.lowest, figureDecimals))
                             .close();
                         return item;
                     }));
        members.close();
        return text;
    }

    std::string file (const AnalysisReport::File& f)
    {
        // Fits the call in json(), whose list starts at indent 2 and so puts its items at 4.
        constexpr int indent = 4;
        std::string text;
        Members members (text, indent);
        members.add ("input", AnalysisReport::quoted (f.input));
        if (f.output)
            members.add ("output", AnalysisReport::quoted (*f.output));
        // Returns before the figures, which an entry that failed may hold only as defaults; the
        // output is already written by then if it is known.
        if (f.error)
        {
            members.add ("status", "\"error\"").add ("error", AnalysisReport::quoted (*f.error));
            members.close();
            return text;
        }
        // A rate of zero would divide by zero, so the length is then given as 0. With 96000 frames
        // at 48000 Hz it is 2.
        const double seconds = f.sampleRate > 0.0 ? static_cast<double> (f.frames) / f.sampleRate : 0.0;
        members.add ("status", "\"ok\"")
            .add ("sample_rate", number (f.sampleRate, 3))
            .add ("frames", std::to_string (f.frames))
            .add ("seconds", number (seconds, 3))
            .add ("crossovers_hz", "[" + number (f.crossovers[0], hertzDecimals) + ", " + number (f.crossovers[1], hertzDecimals) + ", "
                                       + number (f.crossovers[2], hertzDecimals) + "]")
            .add ("before", measures (f.before, indent + 2));
        if (f.after)
            members.add ("after", measures (*f.after, indent + 2));
        members.add ("verdict", AnalysisReport::quoted (f.verdict.name()))
            .add ("reasons", list (f.verdict.reasons, indent + 2, [] (const std::string& reason) { return AnalysisReport::quoted (reason); }));
        members.close();
        return text;
    }
}

std::string AnalysisReport::json (const std::vector<File>& files)
{
    std::string text = "{\n  \"schema\": " + std::to_string (schema) + ",\n  \"files\": ";
    text += list (files, 2, file);
    return text + "\n}\n";
}

std::string AnalysisReport::quoted (const std::string& text)
{
    std::string out = "\"";
    // Read as unsigned because char may be signed, and bytes from 0x80 up would then compare as
    // negative and pass for ASCII.
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;)
    {
        const unsigned char c = bytes[i];
        if (c < 0x80)
        {
            if (c == '"' || c == '\\')
                out += { '\\', static_cast<char> (c) };
            else if (c < 0x20 || c == 0x7f)
            {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            }
            else
                out += static_cast<char> (c);
            ++i;
            continue;
        }

        // A sequence is kept only when it is well formed: the right number of continuation
        // bytes, no overlong form, no surrogate, nothing above U+10FFFF.
        const size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3
                                          : c >= 0xc0   ? 2
                                                        : 0;
        // A length of 0 means a continuation byte with no lead byte before it. The size test keeps
        // the loop below from reading past the end when the text stops in the middle of a
        // sequence.
        bool valid = length > 0 && c <= 0xf4 && i + length <= size;
        // Takes the lead byte's own bits, to which each continuation byte adds six: E2 82 AC goes
        // 0x2, 0x82, 0x20AC.
        std::uint32_t point = length == 4 ? c & 0x07u : length == 3 ? c & 0x0fu
                                                                    : c & 0x1fu;
        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (bytes[i + k] & 0xc0) == 0x80;
            point = (point << 6) | (bytes[i + k] & 0x3fu);
        }
        // Indexed by length: a point below its entry would have fitted a shorter form. C0 80
        // decodes to 0, which is under 0x80, and is refused.
        static constexpr std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && point >= smallest[length] && point <= 0x10ffff && ! (point >= 0xd800 && point <= 0xdfff);
        if (valid)
        {
            out.append (text, i, length);
            i += length;
        }
        else
        {
            out += "\xef\xbf\xbd"; // U+FFFD, for the one byte that does not fit
            // Moving on by a single byte lets a good character after a broken lead byte survive:
            // C3 41 gives U+FFFD and then A.
            ++i;
        }
    }
    return out + "\"";
}
