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
    const juce::Colour dim = qv::kCream.withAlpha ((juce::uint8) 0x73);

    constexpr float margin = 16.0f, headerHeight = 74.0f, rowHeight = 112.0f, rowGap = 8.0f, axisHeight = 30.0f;
    constexpr float labelWidth = 230.0f, plotPadding = 8.0f;
    constexpr int numRows = 1 + StereoAnalysis::numBands;

    juce::Font font (float height, bool bold = false) { return qv::makeFont (height, bold ? juce::Font::bold : juce::Font::plain); }

    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, const juce::Font& f, juce::Colour colour,
               juce::Justification justification = juce::Justification::centredLeft)
    {
        g.setFont (f);
        g.setColour (colour);
        g.drawText (s, area, justification, true);
    }

    juce::String utf8 (const std::string& s) { return juce::String::fromUTF8 (s.c_str()); }

    juce::String hertz (double f) { return utf8 (AnalysisText::hertz (f)); }

    // A step between time marks that gives at most about a dozen of them.
    double timeStep (double seconds)
    {
        for (const double step : { 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0 })
            if (seconds / step <= 12.0)
                return step;
        return 3600.0;
    }

    // What both signals' drawing needs to know about a row.
    struct Row
    {
        juce::Rectangle<float> panel, plot;
        double seconds;

        float xOf (double t) const
        {
            return plot.getX() + plot.getWidth() * static_cast<float> (seconds > 0.0 ? std::clamp (t / seconds, 0.0, 1.0) : 0.0);
        }
        float yOf (double correlation) const
        {
            return plot.getCentreY() - plot.getHeight() / 2.0f * static_cast<float> (std::clamp (correlation, -1.0, 1.0));
        }
    };

    const StereoAnalysis::BandFigures& bandOf (const StereoAnalysis::Figures& figures, int row)
    {
        return row == 0 ? figures.whole : figures.bands[static_cast<size_t> (row - 1)];
    }

    void shadeStretches (juce::Graphics& g, const Row& row, const StereoAnalysis::Figures& figures, int band, bool strip)
    {
        for (const auto& stretch : figures.outOfPhase)
        {
            if (stretch.band != band)
                continue;
            // A few pixels at least: a second or two in a long file would otherwise vanish.
            const float x0 = row.xOf (stretch.start), x1 = std::max (row.xOf (stretch.end), x0 + 4.0f);
            if (strip) // the reference signal's, when the processed one is judged: a strip along the foot
            {
                g.setColour (negative.withAlpha (0.75f));
                g.fillRect (juce::Rectangle<float> (x0, row.panel.getBottom() - 6.0f, x1 - x0, 4.0f));
            }
            else
            {
                g.setColour (negative.withAlpha (0.2f));
                g.fillRect (juce::Rectangle<float> (x0, row.panel.getY() + 2.0f, x1 - x0, row.panel.getHeight() - 4.0f));
            }
        }
    }

    // The short-term values through the centres of their windows; a silent window breaks the line.
    void drawSeries (juce::Graphics& g, const Row& row, const StereoAnalysis::BandFigures& band, juce::Colour colour)
    {
        juce::Path line;
        bool drawing = false;
        const auto& values = band.shortTerm;
        for (size_t k = 0; k < values.size(); ++k)
        {
            if (! values[k])
            {
                drawing = false;
                continue;
            }
            const auto t = static_cast<double> (k) * StereoAnalysis::stepSeconds + StereoAnalysis::windowSeconds / 2.0;
            const juce::Point<float> p { row.xOf (t), row.yOf (*values[k]) };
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
        g.strokePath (line, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawGrid (juce::Graphics& g, const Row& row, double step)
    {
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x14));
        for (double t = step; t < row.seconds; t += step)
            g.drawVerticalLine (juce::roundToInt (row.xOf (t)), row.plot.getY(), row.plot.getBottom());
        for (const double c : { 1.0, -1.0 })
            g.drawHorizontalLine (juce::roundToInt (row.yOf (c)), row.plot.getX(), row.plot.getRight());
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x40));
        g.drawHorizontalLine (juce::roundToInt (row.yOf (0.0)), row.plot.getX(), row.plot.getRight());

        const float dashes[] = { 4.0f, 4.0f };
        const float y = row.yOf (-0.5);
        g.setColour (negative.withAlpha (0.45f));
        g.drawDashedLine ({ row.plot.getX(), y, row.plot.getRight(), y }, dashes, 2, 1.0f);
    }

    void drawScale (juce::Graphics& g, const Row& row)
    {
        const auto small = font (10.0f);
        for (const auto& [value, label] : { std::pair { 1.0, "+1" }, std::pair { 0.0, "0" }, std::pair { -1.0, "\xe2\x88\x92"
                                                                                                               "1" } })
            text (g, juce::String::fromUTF8 (label), { row.plot.getX() - 26.0f, row.yOf (value) - 6.0f, 20.0f, 12.0f }, small, dim,
                  juce::Justification::centredRight);
    }

    juce::String figureText (const std::optional<double>& value) { return value ? utf8 (AnalysisText::signedFigure (*value, 2)) : "n/a"; }

    void drawLabels (juce::Graphics& g, const Row& row, int index, const CorrelationPlot::Input& input)
    {
        const auto area = row.panel.withWidth (labelWidth).reduced (12.0f, 8.0f);
        const int band = index - 1;
        const auto& figures = *input.before;
        text (g, index == 0 ? "Broadband" : utf8 (AnalysisText::bandName (band)), area.withHeight (18.0f), font (15.0f, true), qv::kCream);

        juce::String range = "the whole signal";
        if (index > 0)
        {
            const auto edges = StereoAnalysis::bandEdges (figures.crossovers, band, figures.sampleRate);
            range = band == 0                              ? "below " + hertz (edges[1])
                    : band == StereoAnalysis::numBands - 1 ? "above " + hertz (edges[0])
                                                           : hertz (edges[0]) + juce::String::fromUTF8 (" \xe2\x80\x93 ") + hertz (edges[1]);
        }
        text (g, range, area.withTrimmedTop (19.0f).withHeight (14.0f), font (11.0f), dim);

        // Whole-file correlation and side share, before and after, each in its signal's colour.
        const auto& first = bandOf (figures, index);
        const auto* second = input.after != nullptr ? &bandOf (*input.after, index) : nullptr;
        auto line = [&] (float top, const juce::String& title, const juce::String& a, const juce::String& b) {
            text (g, title, { area.getX(), area.getY() + top, 78.0f, 15.0f }, font (11.0f), dim);
            text (g, a, { area.getX() + 78.0f, area.getY() + top, 60.0f, 15.0f }, font (12.5f, true), before);
            if (second != nullptr)
                text (g, b, { area.getX() + 140.0f, area.getY() + top, 60.0f, 15.0f }, font (12.5f, true), after);
        };
        if (first.silent && (second == nullptr || second->silent))
        {
            text (g, "silent", area.withTrimmedTop (42.0f).withHeight (15.0f), font (12.0f), dim);
            return;
        }
        line (40.0f, "correlation", figureText (first.correlation), second != nullptr ? figureText (second->correlation) : juce::String());

        auto share = [] (const StereoAnalysis::BandFigures& b) {
            return b.sideShare ? juce::String (juce::roundToInt (*b.sideShare * 100.0)) + " %" : juce::String ("n/a");
        };
        line (58.0f, "side share", share (first), second != nullptr ? share (*second) : juce::String());

        // The side share as bars, as the window draws its bands' in and out.
        const float barTop = area.getY() + 80.0f, barLength = area.getWidth() - 78.0f;
        auto bar = [&] (const StereoAnalysis::BandFigures& b, float y, juce::Colour colour) {
            g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x14));
            g.fillRoundedRectangle (area.getX() + 78.0f, y, barLength, 5.0f, 2.0f);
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

    void drawHeader (juce::Graphics& g, const CorrelationPlot::Input& input, juce::Rectangle<float> area, double seconds)
    {
        const auto& figures = *input.before;
        text (g, input.title, area.withHeight (26.0f).withTrimmedRight (420.0f), font (20.0f, true), qv::kCream);

        juce::String details = juce::String (utf8 (AnalysisText::minutesSeconds (seconds))) + "   "
                               + juce::String (figures.sampleRate / 1000.0, 1) + " kHz   crossovers " + hertz (figures.crossovers[0]) + ", "
                               + hertz (figures.crossovers[1]) + ", " + hertz (figures.crossovers[2])
                               + "   short-term correlation in 400 ms windows";
        text (g, details, area.withTrimmedTop (28.0f).withHeight (16.0f), font (12.0f), dim);

        // The verdict, and under it its first reason.
        const auto outcome = input.verdict.outcome;
        const auto colour = outcome == MonoVerdict::Outcome::fail ? negative : outcome == MonoVerdict::Outcome::pass ? qv::kCyan
                                                                                                                     : dim;
        const auto badge = juce::Rectangle<float> (area.getRight() - 92.0f, area.getY() + 2.0f, 92.0f, 26.0f);
        g.setColour (colour.withAlpha (0.16f));
        g.fillRoundedRectangle (badge, 5.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (badge, 5.0f, 1.2f);
        text (g, juce::String (input.verdict.name()).toUpperCase(), badge, font (14.0f, true), colour, juce::Justification::centred);
        if (! input.verdict.reasons.empty())
        {
            auto reason = utf8 (input.verdict.reasons.front());
            if (input.verdict.reasons.size() > 1)
                reason << "  (+" << static_cast<int> (input.verdict.reasons.size() - 1) << " more)";
            text (g, reason, { area.getRight() - 560.0f, area.getY() + 32.0f, 560.0f, 14.0f }, font (11.5f), negative,
                  juce::Justification::centredRight);
        }

        // The legend.
        float x = area.getX();
        const float y = area.getY() + 54.0f;
        auto key = [&] (juce::Colour keyColour, const juce::String& name, bool shaded) {
            g.setColour (keyColour);
            if (shaded)
                g.fillRect (x, y - 5.0f, 22.0f, 10.0f);
            else
                g.fillRect (x, y - 1.0f, 22.0f, 2.5f);
            text (g, name, { x + 28.0f, y - 7.0f, 200.0f, 14.0f }, font (11.5f), qv::kCream.withAlpha ((juce::uint8) 0xb3));
            x += 28.0f + qv::textWidth (font (11.5f), name) + 24.0f;
        };
        key (before, input.after != nullptr ? "before" : "signal", false);
        if (input.after != nullptr)
            key (after, "after", false);
        key (negative.withAlpha (0.35f), input.after != nullptr ? "out of phase after" : "out of phase", true);
        if (input.after != nullptr)
        {
            g.setColour (negative.withAlpha (0.75f));
            g.fillRect (x, y + 1.0f, 22.0f, 4.0f);
            text (g, "out of phase before", { x + 28.0f, y - 7.0f, 200.0f, 14.0f }, font (11.5f), qv::kCream.withAlpha ((juce::uint8) 0xb3));
            x += 200.0f;
        }
        const float dashes[] = { 4.0f, 4.0f };
        g.setColour (negative.withAlpha (0.6f));
        g.drawDashedLine ({ x, y, x + 22.0f, y }, dashes, 2, 1.0f);
        text (g, juce::String::fromUTF8 ("\xe2\x88\x92"
                                         "0.5"),
              { x + 28.0f, y - 7.0f, 60.0f, 14.0f }, font (11.5f),
              qv::kCream.withAlpha ((juce::uint8) 0xb3));
    }
}

juce::Image CorrelationPlot::draw (const Input& input)
{
    jassert (input.before != nullptr);
    const auto& figures = *input.before;
    const double seconds = figures.sampleRate > 0.0 ? static_cast<double> (figures.frames) / figures.sampleRate : 0.0;
    const float rowsTop = margin + headerHeight;
    const auto height = static_cast<int> (rowsTop + numRows * (rowHeight + rowGap) + axisHeight + margin);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (qv::kBg);
    drawHeader (g, input, { margin, margin, width - 2.0f * margin, headerHeight }, seconds);

    const double step = timeStep (seconds);
    Row row;
    row.seconds = seconds;
    for (int index = 0; index < numRows; ++index)
    {
        row.panel = { margin, rowsTop + static_cast<float> (index) * (rowHeight + rowGap), width - 2.0f * margin, rowHeight };
        row.plot = row.panel.withTrimmedLeft (labelWidth + 34.0f).withTrimmedRight (plotPadding + 6.0f).reduced (0.0f, plotPadding);
        g.setColour (panelFill);
        g.fillRoundedRectangle (row.panel, 8.0f);
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x29));
        g.drawRoundedRectangle (row.panel, 8.0f, 1.0f);

        const int band = index == 0 ? StereoAnalysis::broadband : index - 1;
        {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (row.plot.withY (row.panel.getY()).withHeight (row.panel.getHeight()).toNearestInt());
            // The judged signal's stretches shaded, the other's marked along the foot.
            shadeStretches (g, row, input.after != nullptr ? *input.after : figures, band, false);
            if (input.after != nullptr)
                shadeStretches (g, row, figures, band, true);
            drawGrid (g, row, step);
            drawSeries (g, row, bandOf (figures, index), before.withAlpha (0.9f));
            if (input.after != nullptr)
                drawSeries (g, row, bandOf (*input.after, index), after.withAlpha (0.95f));
        }
        drawScale (g, row);
        drawLabels (g, row, index, input);
    }

    // The time axis, under the last row.
    const float axisTop = rowsTop + numRows * (rowHeight + rowGap);
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        const float x = row.xOf (t);
        g.setColour (dim);
        g.drawVerticalLine (juce::roundToInt (x), axisTop - rowGap, axisTop - 2.0f);
        text (g, utf8 (step < 1.0 ? AnalysisText::minutesSeconds (t) : AnalysisText::clockTime (t)), { x - 30.0f, axisTop, 60.0f, 16.0f }, font (11.0f), dim, juce::Justification::centred);
    }
    return image;
}
