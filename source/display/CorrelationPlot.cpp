/*
 * Draws short-term correlation over time for one signal, or for two compared, with a row for the
 * whole signal and a row for each band, either as a report picture or inside a window. geometry()
 * lays out the header, panels and plots from the sizes in Metrics, and Geometry's methods turn
 * times and correlations into pixels and back, so that drawing and pointing share one mapping.
 * paint() draws the header, then row by row the panel, shading, grid, lines and labels, and last
 * the time axis; draw() has it fill an image. `before` must be set, while `after` may be null;
 * when it is there, it is the signal whose stretches are shaded in full.
 */
#include "CorrelationPlot.h"

#include "SignalColours.h"
#include "analysis/AnalysisText.h"
#include "qv/Fonts.h"
#include "qv/Palette.h"

#include <cmath>

namespace
{
    // The window's own colours: its panels, a negative correlation, the two signals.
    const juce::Colour panelFill { 0xff090b11 };
    const juce::Colour negative { 0xffff6b6b };
    const juce::Colour before = SignalColours::input;
    const juce::Colour after = SignalColours::processed;
    // The cast picks JUCE's overload with alpha from 0 to 255, not the one taking a float from 0
    // to 1: 0x73 is 115 of 255, about 45 %.
    const juce::Colour dim = qv::kCream.withAlpha ((juce::uint8) 0x73);
    const juce::Colour legendText = qv::kCream.withAlpha ((juce::uint8) 0xb3);

    using Size = CorrelationPlot::Size;
    constexpr int numRows = CorrelationPlot::numRows;

    // The sizes of one drawing: a file's picture, roomy, and the window's display area, tight.
    struct Metrics
    {
        // metricsFor() fills these by position, so a field added or moved here must be added or
        // moved in both of its lists.
        float margin, headerHeight, rowHeight, rowGap, axisHeight, labelWidth, scaleWidth, plotPadding;
        float lineWidth;
        int maxTimeMarks;
    };

    // The report's sizes are fixed and ignore `area`, which lets reportHeight() pass an empty one.
    // The window's rows share whatever height its area leaves.
    Metrics metricsFor (Size size, juce::Rectangle<float> area)
    {
        if (size == Size::report)
            return { 16.0f, 74.0f, 112.0f, 8.0f, 30.0f, 230.0f, 34.0f, 8.0f, 1.6f, 12 };
        Metrics m { 0.0f, 40.0f, 0.0f, 2.0f, 14.0f, 214.0f, 24.0f, 3.0f, 1.2f, 8 };
        // An area 354 high leaves 354 - 40 - 14 = 300 for the rows; each takes an equal part of
        // that, less the gap of 2 below it.
        m.rowHeight = (area.getHeight() - m.headerHeight - m.axisHeight) / numRows - m.rowGap;
        return m;
    }

    juce::Font font (float height, bool bold = false) { return qv::makeFont (height, bold ? juce::Font::bold : juce::Font::plain); }

    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, const juce::Font& f, juce::Colour colour,
               juce::Justification justification = juce::Justification::centredLeft)
    {
        g.setFont (f);
        g.setColour (colour);
        // The last argument makes JUCE shorten a text that is too long for its area with an
        // ellipsis.
        g.drawText (s, area, justification, true);
    }

    // The verdict's reasons can hold an en dash, so the bytes have to be read as UTF-8 and not as
    // plain characters.
    juce::String utf8 (const std::string& s) { return juce::String::fromUTF8 (s.c_str()); }

    juce::String hertz (double f) { return utf8 (AnalysisText::hertz (f)); }

    // A step between time marks that gives at most about that many of them.
    double timeStep (double seconds, int marks)
    {
        // The steps rise, so the first that fits is the finest. For 200 s and 12 marks, 15 s would
        // give 13.3 and is passed over, and 30 s gives 6.7. The result is above zero even for an
        // empty span, which the loops that advance by it rely on to end.
        for (const double step : { 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0 })
            if (seconds / step <= marks)
                return step;
        return 3600.0;
    }

    const StereoAnalysis::BandFigures& bandOf (const StereoAnalysis::Figures& figures, int row)
    {
        // Row 0 is the whole signal and row n is band n - 1, a shift that the helpers below
        // repeat. The reference points into `figures`, which has to outlive it.
        return row == 0 ? figures.whole : figures.bands[static_cast<size_t> (row - 1)];
    }

    juce::String rangeOf (const StereoAnalysis::Figures& figures, int row)
    {
        if (row == 0)
            return "the whole signal";
        const int band = row - 1;
        // edges[0] is the band's lower edge and edges[1] its upper one. The outermost bands are
        // named by their inner edge alone.
        const auto edges = StereoAnalysis::bandEdges (figures.crossovers, band, figures.sampleRate);
        return band == 0                              ? "below " + hertz (edges[1])
               : band == StereoAnalysis::numBands - 1 ? "above " + hertz (edges[0])
                                                      : hertz (edges[0]) + juce::String::fromUTF8 (" \xe2\x80\x93 ") + hertz (edges[1]);
    }

    juce::String rowName (int row) { return row == 0 ? juce::String ("Broadband") : utf8 (AnalysisText::bandName (row - 1)); }

    juce::String figureText (const std::optional<double>& value) { return value ? utf8 (AnalysisText::signedFigure (*value, 2)) : "n/a"; }

    juce::String shareText (const StereoAnalysis::BandFigures& b)
    {
        // The share is a fraction, shown as a whole percentage: 0.347 becomes "35 %". An undefined
        // one is kept apart from 0 %.
        return b.sideShare ? juce::String (juce::roundToInt (*b.sideShare * 100.0)) + " %" : juce::String ("n/a");
    }

    void shadeStretches (juce::Graphics& g, const CorrelationPlot::Geometry& geo, int row, const StereoAnalysis::Figures& figures, bool strip)
    {
        // Stretches carry a band's index, or the broadband constant for the whole signal, so the
        // row is translated before they are compared.
        const int band = row == 0 ? StereoAnalysis::broadband : row - 1;
        const auto& panel = geo.panels[static_cast<size_t> (row)];
        for (const auto& stretch : figures.outOfPhase)
        {
            if (stretch.band != band)
                continue;
            // A few pixels at least: a second or two in a long file would otherwise vanish.
            const float x0 = geo.xOf (row, stretch.start), x1 = std::max (geo.xOf (row, stretch.end), x0 + 4.0f);
            if (strip) // the reference signal's, when the processed one is judged: a strip along the foot
            {
                g.setColour (negative.withAlpha (0.75f));
                g.fillRect (juce::Rectangle<float> (x0, panel.getBottom() - 6.0f, x1 - x0, 4.0f));
            }
            else
            {
                g.setColour (negative.withAlpha (0.2f));
                g.fillRect (juce::Rectangle<float> (x0, panel.getY() + 2.0f, x1 - x0, panel.getHeight() - 4.0f));
            }
        }
    }

    // The short-term values through the centres of their windows; a silent window, or a gap in
    // a history, breaks the line.
    void drawSeries (juce::Graphics& g, const CorrelationPlot::Geometry& geo, int row, const StereoAnalysis::Figures& figures,
                     juce::Colour colour, float lineWidth)
    {
        // All the runs go into one path, and `drawing` tells whether the previous window had a
        // value to join on to.
        juce::Path line;
        bool drawing = false;
        const auto& values = bandOf (figures, row).shortTerm;
        for (size_t k = 0; k < values.size(); ++k)
        {
            if (! values[k])
            {
                drawing = false;
                continue;
            }
            // Value k belongs to the window that starts k steps after the signal's own start and
            // is drawn at that window's middle. With steps of 0.1 s and windows of 0.4 s, value 10
            // of a signal starting at 0 lies at 1.2 s. Using figures.start and not geo.start keeps
            // two signals that begin at different times in their right places.
            const auto t = figures.start + static_cast<double> (k) * StereoAnalysis::stepSeconds + StereoAnalysis::windowSeconds / 2.0;
            const juce::Point<float> p { geo.xOf (row, t), geo.yOf (row, *values[k]) };
            if (drawing)
                line.lineTo (p);
            else
            {
                line.startNewSubPath (p);
                line.lineTo (p.translated (0.5f, 0.0f)); // a lone window still shows
            }
            drawing = true;
        }
        g.setColour (colour);
        g.strokePath (line, juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawGrid (juce::Graphics& g, const CorrelationPlot::Geometry& geo, int row, double step, double threshold)
    {
        const auto& plot = geo.plots[static_cast<size_t> (row)];
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x14));
        // Lines fall on multiples of the step, not on distances from the start: a span starting at
        // 12.3 s with a step of 5 s gets its first line at 15 s. Both comparisons are strict,
        // which leaves out lines on the plot's two edges.
        for (double t = std::ceil (geo.start / step) * step; t < geo.end; t += step)
            if (t > geo.start)
                g.drawVerticalLine (juce::roundToInt (geo.xOf (row, t)), plot.getY(), plot.getBottom());
        for (const double c : { 1.0, -1.0 })
            g.drawHorizontalLine (juce::roundToInt (geo.yOf (row, c)), plot.getX(), plot.getRight());
        // Zero correlation is drawn stronger than the limits at +1 and -1, as the line that parts
        // in phase from out of phase.
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x40));
        g.drawHorizontalLine (juce::roundToInt (geo.yOf (row, 0.0)), plot.getX(), plot.getRight());

        const float dashes[] = { 4.0f, 4.0f };
        const float y = geo.yOf (row, threshold);
        g.setColour (negative.withAlpha (0.45f));
        // The 2 is the number of entries in `dashes`, and the 1.0 is the line's thickness.
        g.drawDashedLine ({ plot.getX(), y, plot.getRight(), y }, dashes, 2, 1.0f);
    }

    void drawScale (juce::Graphics& g, const CorrelationPlot::Geometry& geo, int row, float fontHeight)
    {
        const auto small = font (fontHeight);
        const auto x = geo.plots[static_cast<size_t> (row)].getX();
        // The minus sign is written as UTF-8 bytes, and the digit stands in a literal of its own
        // because a hex escape would take the 1 in as a further digit. Each label is 12 high,
        // centred on its value, and ends 6 short of the plot.
        for (const auto& [value, label] : { std::pair { 1.0, "+1" }, std::pair { 0.0, "0" }, std::pair { -1.0, "\xe2\x88\x92"
                                                                                                               "1" } })
            text (g, juce::String::fromUTF8 (label), { x - 26.0f, geo.yOf (row, value) - 6.0f, 20.0f, 12.0f }, small, dim,
                  juce::Justification::centredRight);
    }

    // A file's picture: each band's name and range, its whole-file correlation and side share
    // before and after, and the side share as bars, as the window draws its bands' in and out.
    void drawReportLabels (juce::Graphics& g, juce::Rectangle<float> panel, float labelWidth, int row, const CorrelationPlot::Input& input)
    {
        // Everything below is placed by fixed distances from the top of this area. A report row of
        // 112 leaves 96 inside, and the second bar ends at 80 + 8 + 5 = 93, so a lower row would
        // need new distances here.
        const auto area = panel.withWidth (labelWidth).reduced (12.0f, 8.0f);
        const auto& figures = *input.before;
        text (g, rowName (row), area.withHeight (18.0f), font (15.0f, true), qv::kCream);
        text (g, rangeOf (figures, row), area.withTrimmedTop (19.0f).withHeight (14.0f), font (11.0f), dim);

        const auto& first = bandOf (figures, row);
        // Null when one signal is drawn alone; the second figures and the second bar are then left
        // out.
        const auto* second = input.after != nullptr ? &bandOf (*input.after, row) : nullptr;
        auto line = [&] (float top, const juce::String& title, const juce::String& a, const juce::String& b) {
            text (g, title, { area.getX(), area.getY() + top, 78.0f, 15.0f }, font (11.0f), dim);
            text (g, a, { area.getX() + 78.0f, area.getY() + top, 60.0f, 15.0f }, font (12.5f, true), before);
            if (second != nullptr)
                text (g, b, { area.getX() + 140.0f, area.getY() + top, 60.0f, 15.0f }, font (12.5f, true), after);
        };
        // The word replaces the figures only when no signal shown has anything in this band; if
        // just one is silent, the other's figures still have to be seen.
        if (first.silent && (second == nullptr || second->silent))
        {
            text (g, "silent", area.withTrimmedTop (42.0f).withHeight (15.0f), font (12.0f), dim);
            return;
        }
        line (40.0f, "correlation", figureText (first.correlation), second != nullptr ? figureText (second->correlation) : juce::String());
        line (58.0f, "side share", shareText (first), second != nullptr ? shareText (*second) : juce::String());

        // The bars start below the figures' column, 78 in. With labels 230 wide the area is 206,
        // so a full bar is 128 long and a side share of 0.25 fills 32 of it.
        const float barTop = area.getY() + 80.0f, barLength = area.getWidth() - 78.0f;
        auto bar = [&] (const StereoAnalysis::BandFigures& b, float y, juce::Colour colour) {
            g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x14));
            g.fillRoundedRectangle (area.getX() + 78.0f, y, barLength, 5.0f, 2.0f);
            // The pale track is drawn first in either case, so an undefined share leaves it bare.
            if (b.sideShare)
            {
                g.setColour (colour);
                g.fillRoundedRectangle (area.getX() + 78.0f, y, barLength * static_cast<float> (*b.sideShare), 5.0f, 2.0f);
            }
        };
        bar (first, barTop, before);
        if (second != nullptr)
            bar (*second, barTop + 8.0f, after);
    }

    // The window's columns of figures beside each row: correlation, lowest 0.4 s, side share.
    constexpr float nameWidth = 70.0f, figureWidth = 46.0f;
    // In the order of the column indices in drawWindowLabels(). The inset of 6, the name's 70 and
    // three columns of 46 add up to 214, the window's labelWidth, so widening a column means
    // widening that too.
    const char* const columnTitles[] = { "corr", "lowest", "side" };

    void drawWindowLabels (juce::Graphics& g, juce::Rectangle<float> panel, float labelWidth, int row, const CorrelationPlot::Input& input)
    {
        const auto area = panel.withWidth (labelWidth).reduced (6.0f, 2.0f);
        const auto& figures = *input.before;
        // The upper half of a row holds the band's name and the first signal's figures, the lower
        // half its range and the second signal's.
        const float half = area.getHeight() / 2.0f;
        text (g, rowName (row), area.withHeight (half).withWidth (nameWidth), font (10.5f, true), qv::kCream);
        text (g, rangeOf (figures, row), area.withTrimmedTop (half).withWidth (nameWidth), font (9.0f), dim);

        auto column = [&] (int index, const StereoAnalysis::BandFigures& band, bool second) {
            const auto value = index == 0 ? figureText (band.correlation) : index == 1 ? figureText (band.correlationMin)
                                                                                       : shareText (band);
            const juce::Rectangle<float> cell { area.getX() + nameWidth + static_cast<float> (index) * figureWidth,
                                                area.getY() + (second ? half : 0.0f), figureWidth, half };
            // A silent band says so in each of its three columns, whatever figures it carries.
            text (g, band.silent ? juce::String ("silent") : value, cell, font (9.5f, true), second ? after : before,
                  juce::Justification::centredRight);
        };
        for (int index = 0; index < 3; ++index)
        {
            column (index, bandOf (figures, row), false);
            if (input.after != nullptr)
                column (index, bandOf (*input.after, row), true);
        }
    }

    juce::Colour verdictColour (MonoVerdict::Outcome outcome)
    {
        // Silence is neither a pass nor a failure, so its badge takes the colour of secondary
        // text.
        return outcome == MonoVerdict::Outcome::fail ? negative : outcome == MonoVerdict::Outcome::pass ? qv::kCyan
                                                                                                        : dim;
    }

    void drawBadge (juce::Graphics& g, const MonoVerdict& verdict, juce::Rectangle<float> badge, float fontHeight)
    {
        const auto colour = verdictColour (verdict.outcome);
        g.setColour (colour.withAlpha (0.16f));
        g.fillRoundedRectangle (badge, 5.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (badge, 5.0f, 1.2f);
        text (g, juce::String (verdict.name()).toUpperCase(), badge, font (fontHeight, true), colour, juce::Justification::centred);
    }

    juce::String firstReason (const MonoVerdict& verdict)
    {
        if (verdict.reasons.empty())
            return {};
        // MonoVerdict::of() lists the whole signal's correlation first, so that one leads when it
        // fails. Three reasons show as the first followed by "(+2 more)".
        auto reason = utf8 (verdict.reasons.front());
        if (verdict.reasons.size() > 1)
            reason << "  (+" << static_cast<int> (verdict.reasons.size() - 1) << " more)";
        return reason;
    }

    // The legend's keys from `x` on: the signals, the shading, the threshold. `stripKeyWidth`
    // sets the strip's key apart at that width; 0 gives it only its text's.
    void drawLegend (juce::Graphics& g, const CorrelationPlot::Input& input, float x, float y, float fontHeight, float gap,
                     float stripKeyWidth)
    {
        const bool processed = input.after != nullptr;
        const auto f = font (fontHeight);
        // Draws one key at `x` and moves `x` past it, so the order of the calls below is the order
        // on screen. Kind 1 is a block for the shading, 2 a low strip like the one along a plot's
        // foot, and anything else a line.
        auto key = [&] (juce::Colour keyColour, const juce::String& name, int kind) {
            g.setColour (keyColour);
            if (kind == 1)
                g.fillRect (x, y - 5.0f, 22.0f, 10.0f);
            else if (kind == 2)
                g.fillRect (x, y + 1.0f, 22.0f, 4.0f);
            else
                g.fillRect (x, y - 1.0f, 22.0f, 2.5f);
            text (g, name, { x + 28.0f, y - 7.0f, 200.0f, 14.0f }, f, legendText);
            // A name 60 wide with a gap of 24 moves on by 28 + 60 + 24 = 112. A strip key with a
            // width of its own moves on by that width, however long its name is.
            x += kind == 2 && stripKeyWidth > 0.0f ? stripKeyWidth : 28.0f + qv::textWidth (f, name) + gap;
        };
        key (before, processed ? "before" : "signal", 0);
        if (processed)
            key (after, "after", 0);
        // The full shading belongs to the judged signal, which is the one after processing when
        // there are two; the strip then stands for the other.
        key (negative.withAlpha (0.35f), processed ? "out of phase after" : "out of phase", 1);
        if (processed)
            key (negative.withAlpha (0.75f), "out of phase before", 2);
        const float dashes[] = { 4.0f, 4.0f };
        g.setColour (negative.withAlpha (0.6f));
        g.drawDashedLine ({ x, y, x + 22.0f, y }, dashes, 2, 1.0f);
        // This key is the last, so `x` need not move on. Its text is fixed, while paint() takes
        // the dashed line's height from the default settings: the two must be changed together.
        text (g, juce::String::fromUTF8 ("\xe2\x88\x92"
                                         "0.5"),
              { x + 28.0f, y - 7.0f, 60.0f, 14.0f }, f, legendText);
    }

    juce::String crossoverText (const StereoAnalysis::Figures& figures)
    {
        // The binding needs exactly three crossovers; another number of them would not compile.
        const auto& [low, middle, high] = figures.crossovers;
        return hertz (static_cast<double> (low)) + ", " + hertz (static_cast<double> (middle)) + ", " + hertz (static_cast<double> (high));
    }

    void drawReportHeader (juce::Graphics& g, const CorrelationPlot::Input& input, juce::Rectangle<float> area, double seconds)
    {
        // The sample rate and the crossovers shown are those of the first signal, while `seconds`
        // covers the span of both.
        const auto& figures = *input.before;
        text (g, input.title, area.withHeight (26.0f).withTrimmedRight (420.0f), font (20.0f, true), qv::kCream);
        const auto details = juce::String (utf8 (AnalysisText::minutesSeconds (seconds))) + "   " + juce::String (figures.sampleRate / 1000.0, 1)
                             + " kHz   crossovers " + crossoverText (figures) + "   short-term correlation in 400 ms windows";
        // The details lie on the line under the title, and the legend on a third line, centred 54
        // down in a header 74 high.
        text (g, details, area.withTrimmedTop (28.0f).withHeight (16.0f), font (12.0f), dim);

        // The verdict, and under it its first reason.
        drawBadge (g, input.verdict, { area.getRight() - 92.0f, area.getY() + 2.0f, 92.0f, 26.0f }, 14.0f);
        text (g, firstReason (input.verdict), { area.getRight() - 560.0f, area.getY() + 32.0f, 560.0f, 14.0f }, font (11.5f), negative,
              juce::Justification::centredRight);
        drawLegend (g, input, area.getX(), area.getY() + 54.0f, 11.5f, 24.0f, 200.0f);
    }

    void drawWindowHeader (juce::Graphics& g, const CorrelationPlot::Input& input, juce::Rectangle<float> area, float labelWidth,
                           float rightReserved)
    {
        const auto& figures = *input.before;
        // The first line keeps `rightReserved` free at its right end for the caller; the badge and
        // the text beside it move left by that much.
        const auto top = area.withHeight (18.0f);
        text (g, input.title, top.withWidth (nameWidth + 6.0f).withTrimmedLeft (6.0f), font (12.5f, true), qv::kCream);
        const auto span = utf8 (AnalysisText::minutesSeconds (figures.start)) + juce::String::fromUTF8 (" \xe2\x80\x93 ")
                          + utf8 (AnalysisText::minutesSeconds (figures.end));
        text (g, span + "   split at " + crossoverText (figures), top.withTrimmedLeft (nameWidth + 8.0f).withTrimmedRight (rightReserved + 70.0f),
              font (10.0f), dim);
        // With nothing reserved the badge runs from 64 to 6 short of the right edge, and the text
        // before it stops at 70, leaving 6 between them.
        drawBadge (g, input.verdict, { area.getRight() - rightReserved - 64.0f, area.getY() + 1.0f, 58.0f, 17.0f }, 10.0f);

        // The figures' column titles over the rows' columns, the legend and the verdict's
        // first reason over the plots.
        const float lineY = area.getY() + 21.0f;
        // The header and the panels share their left edge, so the same inset and widths as in
        // drawWindowLabels() put each title above its figures.
        for (int index = 0; index < 3; ++index)
            text (g, columnTitles[index],
                  { area.getX() + 6.0f + nameWidth + static_cast<float> (index) * figureWidth, lineY, figureWidth, 14.0f }, font (9.0f), dim,
                  juce::Justification::centredRight);
        const auto reason = firstReason (input.verdict);
        // The reason may reach left as far as 40 past the labels; anything longer is shortened by
        // text().
        const auto reasonWidth = std::min (qv::textWidth (font (10.0f), reason) + 4.0f, area.getWidth() - labelWidth - 40.0f);
        text (g, reason, { area.getRight() - reasonWidth, lineY, reasonWidth, 14.0f }, font (10.0f), negative, juce::Justification::centredRight);
        // The legend gives way to a long reason, as both are on this line. In an area 900 wide
        // with labels of 214, it is drawn beside a reason narrower than 900 - 214 - 420 = 266.
        if (reason.isEmpty() || reasonWidth < area.getWidth() - labelWidth - 420.0f)
            drawLegend (g, input, area.getX() + labelWidth + 24.0f, lineY + 7.0f, 9.5f, 14.0f, 0.0f);
    }
}

float CorrelationPlot::Geometry::xOf (int row, double seconds) const noexcept
{
    const auto& plot = plots[static_cast<size_t> (row)];
    const double span = end - start;
    // Times outside the span land on the nearer edge, and an empty span puts every time at the
    // left edge without dividing by zero. With a span from 10 to 30 s, 15 s falls a quarter of the
    // way across.
    return plot.getX() + plot.getWidth() * static_cast<float> (span > 0.0 ? std::clamp ((seconds - start) / span, 0.0, 1.0) : 0.0);
}

float CorrelationPlot::Geometry::yOf (int row, double correlation) const noexcept
{
    const auto& plot = plots[static_cast<size_t> (row)];
    // Screen y grows downwards, so +1 is the plot's top and -1 its foot: in a plot 40 high centred
    // on 100, a correlation of 0.5 is at 90. Values beyond the limits stay on the edge.
    return plot.getCentreY() - plot.getHeight() / 2.0f * static_cast<float> (std::clamp (correlation, -1.0, 1.0));
}

// The inverse of xOf(): a point left or right of the plot gives the span's start or end, and a
// plot without width gives the start.
double CorrelationPlot::Geometry::timeAt (int row, float x) const noexcept
{
    const auto& plot = plots[static_cast<size_t> (row)];
    const auto fraction = plot.getWidth() > 0.0f ? std::clamp ((x - plot.getX()) / plot.getWidth(), 0.0f, 1.0f) : 0.0f;
    return start + (end - start) * static_cast<double> (fraction);
}

double CorrelationPlot::Geometry::correlationAt (int row, float y) const noexcept
{
    const auto& plot = plots[static_cast<size_t> (row)];
    // Undoes yOf(), so a change to the scale there has to be made here as well. Points above or
    // below the plot give +1 or -1.
    return std::clamp (static_cast<double> ((plot.getCentreY() - y) / (plot.getHeight() / 2.0f)), -1.0, 1.0);
}

std::optional<int> CorrelationPlot::Geometry::rowAt (juce::Point<float> point) const noexcept
{
    // Tests the plots and not the panels: a point on the labels, the scale or the gaps between
    // rows belongs to no row.
    for (int row = 0; row < numRows; ++row)
        if (plots[static_cast<size_t> (row)].contains (point))
            return row;
    return std::nullopt;
}

CorrelationPlot::Geometry CorrelationPlot::geometry (const Input& input, Size size, juce::Rectangle<float> area)
{
    // Needs no figures: with a null `before` the rectangles are still laid out, and the time span
    // keeps Geometry's initial values.
    const auto m = metricsFor (size, area);
    Geometry geo;
    geo.header = { area.getX() + m.margin, area.getY() + m.margin, area.getWidth() - 2.0f * m.margin, m.headerHeight };
    const float rowsTop = geo.header.getBottom();
    for (size_t row = 0; row < numRows; ++row)
    {
        // Rows repeat at their height plus the gap, so in the report one starts every 120.
        geo.panels[row] = { area.getX() + m.margin, rowsTop + static_cast<float> (row) * (m.rowHeight + m.rowGap), area.getWidth() - 2.0f * m.margin,
                            m.rowHeight };
        // The labels and the scale come off the left and the padding off the other sides. A report
        // panel thus loses 264 on the left and 14 on the right, and its plot is 112 - 16 = 96
        // high.
        geo.plots[row] = geo.panels[row].withTrimmedLeft (m.labelWidth + m.scaleWidth).withTrimmedRight (m.plotPadding + 6.0f).reduced (0.0f, m.plotPadding);
    }
    // The last row's gap is counted too; the axis marks are drawn in it.
    geo.axisTop = rowsTop + numRows * (m.rowHeight + m.rowGap);

    if (input.before != nullptr)
    {
        geo.start = input.before->start;
        geo.end = input.before->end;
        // The span takes in both signals, so neither line is cut off and both are read against one
        // time axis.
        if (input.after != nullptr)
        {
            geo.start = std::min (geo.start, input.after->start);
            geo.end = std::max (geo.end, input.after->end);
        }
    }
    return geo;
}

int CorrelationPlot::reportHeight()
{
    const auto m = metricsFor (Size::report, {});
    // Has to add up the same parts as geometry(), or the axis would miss the picture's foot: 2 *
    // 16 + 74 + 30 = 136, and 120 more for each row.
    return static_cast<int> (2.0f * m.margin + m.headerHeight + numRows * (m.rowHeight + m.rowGap) + m.axisHeight);
}

void CorrelationPlot::paint (juce::Graphics& g, const Input& input, Size size, juce::Rectangle<float> area, float headerRightReserved)
{
    // The check is there in debug builds alone, and the pointer is followed just below, so callers
    // have to make sure of it.
    jassert (input.before != nullptr);
    const auto m = metricsFor (size, area);
    const auto geo = geometry (input, size, area);
    const auto& figures = *input.before;
    const bool report = size == Size::report;

    if (report)
        drawReportHeader (g, input, geo.header, geo.end - geo.start);
    else
        drawWindowHeader (g, input, geo.header, m.labelWidth, headerRightReserved);

    // One step serves both the grid and the axis, which keeps the times written below under the
    // lines above.
    const double step = timeStep (geo.end - geo.start, m.maxTimeMarks);
    const auto* judged = input.after != nullptr ? input.after : &figures;
    for (int row = 0; row < numRows; ++row)
    {
        const auto& panel = geo.panels[static_cast<size_t> (row)];
        g.setColour (panelFill);
        g.fillRoundedRectangle (panel, report ? 8.0f : 4.0f);
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x29));
        g.drawRoundedRectangle (panel, report ? 8.0f : 4.0f, 1.0f);
        {
            // The clip spans the plot's width but the panel's full height, since the shading goes
            // above and below the plot. It cuts off a stretch widened to its 4 pixels at the right
            // edge, and it ends with this scope, because the scale and the labels lie outside it.
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (geo.plots[static_cast<size_t> (row)].withY (panel.getY()).withHeight (panel.getHeight()).toNearestInt());
            // The judged signal's stretches shaded, the other's marked along the foot.
            shadeStretches (g, geo, row, *judged, false);
            if (input.after != nullptr)
                shadeStretches (g, geo, row, figures, true);
            // Drawn over the shading and under the lines, so that neither the grid nor the shading
            // hides a value. The second signal goes last and covers the first where they meet.
            drawGrid (g, geo, row, step, StereoAnalysis::Settings {}.outOfPhaseBelow);
            drawSeries (g, geo, row, figures, before.withAlpha (0.9f), m.lineWidth);
            if (input.after != nullptr)
                drawSeries (g, geo, row, *input.after, after.withAlpha (0.95f), m.lineWidth);
        }
        if (report)
        {
            drawScale (g, geo, row, 10.0f);
            drawReportLabels (g, panel, m.labelWidth, row, input);
        }
        else
        {
            // The window's rows are low, so the scale's numbers stand beside the first one and
            // count for those below.
            if (row == 0)
                drawScale (g, geo, row, 8.5f);
            drawWindowLabels (g, panel, m.labelWidth, row, input);
        }
    }

    // The time axis, under the last row, in minutes and seconds of the file or the song.
    const int last = numRows - 1;
    // Unlike the grid, the axis marks both ends of the span. The small allowances keep a mark that
    // rounding has put a hair before the start or past the end, as repeated adding of the step can
    // do.
    for (double t = std::ceil (geo.start / step - 1e-9) * step; t <= geo.end + 1e-9; t += step)
    {
        const float x = geo.xOf (last, t);
        g.setColour (dim);
        g.drawVerticalLine (juce::roundToInt (x), geo.axisTop - m.rowGap, geo.axisTop - 2.0f);
        // The one step under a second is 0.5, chosen for spans of up to 6 s in the report and 4 s
        // in the window; its marks need a text that shows the half seconds.
        text (g, utf8 (step < 1.0 ? AnalysisText::minutesSeconds (t) : AnalysisText::clockTime (t)), { x - 30.0f, geo.axisTop, 60.0f, report ? 16.0f : 12.0f },
              font (report ? 11.0f : 9.0f), dim, juce::Justification::centred);
    }
}

juce::Image CorrelationPlot::draw (const Input& input)
{
    // The height comes from the same metrics that paint() uses, so the rows and the axis fill the
    // picture exactly. As there, `input.before` must not be null.
    juce::Image image (juce::Image::ARGB, width, reportHeight(), true);
    juce::Graphics g (image);
    g.fillAll (qv::kBg);
    paint (g, input, Size::report, image.getBounds().toFloat());
    return image;
}
