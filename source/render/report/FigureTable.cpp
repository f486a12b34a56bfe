/*
 * Lays out measured figures as fixed-width text in two blocks that share one label margin. The
 * first walks the groups table for each band row, the second the levels table for each
 * whole-signal row, and both call through function pointers that turn a measure into a finished
 * cell. Headings and cells are padded by the same widths, which is what keeps them aligned. A
 * figure without a value ends up as the undefined dash.
 */
#include "FigureTable.h"

#include "analysis/AnalysisText.h"

#include <cmath>
#include <vector>

namespace
{
    // Widths count characters. A level cell with two figures such as −12.3, a comma and the unit
    // takes 17, so 19 leaves two blanks before the next column.
    constexpr int labelWidth = 16, cellWidth = 7, groupGap = 2, levelWidth = 19;
    const juce::String undefined = juce::String::fromUTF8 ("\u2013");

    // Decoded as UTF-8 before any padding, so that a multi-byte sign counts as one character and
    // the columns stay in line.
    juce::String text (const std::string& s) { return juce::String::fromUTF8 (s.c_str()); }

    juce::String correlation (const std::optional<double>& value)
    {
        return value ? text (AnalysisText::signedFigure (*value, 2)) : undefined;
    }

    // A fraction becomes a whole percentage: 0.234 shows as "23 %".
    juce::String share (const std::optional<double>& value)
    {
        return value ? juce::String (juce::roundToInt (*value * 100.0)) + " %" : undefined;
    }

    juce::String decibels (const std::optional<double>& value)
    {
        return value ? text (AnalysisText::signedFigure (*value, 1)) : undefined;
    }

    std::optional<double> gainDb (float gain)
    {
        // The negated test turns away NaN along with zero and negative gains, none of which has a
        // finite level. A gain of 0.5 passes and gives about -6.02.
        if (! (gain > 0.0f))
            return std::nullopt;
        return 20.0 * std::log10 (static_cast<double> (gain));
    }

    // The dash is recognised by its text and stays bare, since a unit after it would suggest a
    // measured value.
    juce::String withUnit (const juce::String& figure, const char* unit) { return figure == undefined ? figure : figure + " " + unit; }

    // One figure of the band table. The lambdas in groups capture nothing, which lets them convert
    // to this plain function pointer.
    struct Group
    {
        const char* title;
        juce::String (*cell) (const StereoAnalysis::BandFigures&);
    };

    const Group groups[] = {
        { "correlation", [] (const StereoAnalysis::BandFigures& b) { return correlation (b.correlation); } },
        { "lowest 0.4 s", [] (const StereoAnalysis::BandFigures& b) { return correlation (b.correlationMin); } },
        { "side share", [] (const StereoAnalysis::BandFigures& b) { return share (b.sideShare); } },
        { "mono fold dB", [] (const StereoAnalysis::BandFigures& b) { return decibels (b.monoFoldDb); } },
    };

    const StereoAnalysis::BandFigures& bandOf (const AnalysisReport::Measures& m, int band)
    {
        // The broadband constant selects the whole signal and is no index into bands, so it has to
        // be caught before the cast to size_t.
        return band == StereoAnalysis::broadband ? m.stereo.whole : m.stereo.bands[static_cast<size_t> (band)];
    }
}

juce::String FigureTable::describe (const Column& first, const Column& second)
{
    // The first column must have its measures, as the rows dereference them; only the second may
    // come without.
    std::vector<const Column*> columns { &first };
    if (second.measures != nullptr)
        columns.push_back (&second);
    const int columnsWidth = static_cast<int> (columns.size()) * cellWidth;

    // One column is 7 wide, less than the 11 of "correlation", so the title sets the width. Two
    // columns make 14, more than any title here, so the columns do.
    auto groupWidth = [&] (const Group& group) { return std::max (columnsWidth, juce::String (group.title).length()); };

    juce::String titles = juce::String().paddedRight (' ', labelWidth), names = titles;
    bool named = false;
    for (const auto& group : groups)
    {
        const int width = groupWidth (group);
        titles << juce::String (group.title).paddedLeft (' ', width).paddedRight (' ', width + groupGap);
        juce::String pair;
        for (const auto* column : columns)
        {
            pair << column->name.paddedLeft (' ', cellWidth);
            named = named || column->name.isNotEmpty();
        }
        names << pair.paddedLeft (' ', width).paddedRight (' ', width + groupGap);
    }

    juce::String table = titles.trimEnd() + "\n";
    if (named)
        table << names.trimEnd() << "\n";

    for (int band = StereoAnalysis::broadband; band < StereoAnalysis::numBands; ++band)
    {
        juce::String row = ("  " + text (AnalysisText::bandName (band))).paddedRight (' ', labelWidth);
        for (const auto& group : groups)
        {
            juce::String cells;
            for (const auto* column : columns)
                cells << group.cell (bandOf (*column->measures, band)).paddedLeft (' ', cellWidth);
            const int width = groupWidth (group);
            row << cells.paddedLeft (' ', width).paddedRight (' ', width + groupGap);
        }
        table << row.trimEnd() << "\n";
    }

    // The levels: whole-signal figures, one column per signal.
    juce::String header = juce::String().paddedRight (' ', labelWidth);
    for (const auto* column : columns)
        header << column->name.paddedRight (' ', levelWidth);
    if (named)
        table << header.trimEnd() << "\n";

    using Level = juce::String (*) (const AnalysisReport::Measures&);
    const std::pair<const char*, Level> levels[] = {
        { "Peak L, R", [] (const AnalysisReport::Measures& m) {
             // With one silent channel the pair keeps its unit and shows a dash for that side;
             // with both silent a single dash replaces the whole cell.
             const auto l = gainDb (m.stereo.peak[0]), r = gainDb (m.stereo.peak[1]);
             return ! l && ! r ? undefined : decibels (l) + ", " + decibels (r) + " dBFS";
         } },
        { "True peak", [] (const AnalysisReport::Measures& m) { return withUnit (decibels (m.loudness.truePeakDbtp), "dBTP"); } },
        { "Loudness", [] (const AnalysisReport::Measures& m) { return withUnit (decibels (m.loudness.loudnessLufs), "LUFS"); } },
        { "Mono loudness", [] (const AnalysisReport::Measures& m) { return withUnit (decibels (m.loudness.monoLoudnessLufs), "LUFS"); } },
    };
    for (const auto& [label, level] : levels)
    {
        juce::String row = ("  " + juce::String (label)).paddedRight (' ', labelWidth);
        for (const auto* column : columns)
            row << level (*column->measures).paddedRight (' ', levelWidth);
        table << row.trimEnd() << "\n";
    }
    return table;
}
