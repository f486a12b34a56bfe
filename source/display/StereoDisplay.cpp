/*
 * Draws the vectorscope, the correlation bar and the per-band width columns, and turns mouse
 * actions on the bands into parameter changes. A timer repaints it at a steady rate, and a paint
 * reads the processor's published atomics and the current parameter values afresh. Mouse handling
 * and painting build their geometry from the same size and crossovers, so hits match the picture.
 * A press picks one target, which a drag then edits until the release closes its gesture. Solo and
 * focus are not parameters here but atomics written straight to the processor.
 */
#include "StereoDisplay.h"

#include "SignalColours.h"
#include "plugin/ParameterIds.h"
#include "plugin/StereoProcessor.h"
#include "qv/Fonts.h"
#include "qv/Palette.h"

#include <cmath>

namespace
{
    constexpr std::array<const char*, BandSplit::numBands> bname { "LOW", "LOW MID", "HIGH MID", "HIGH" };

    const juce::Colour violet = SignalColours::processed;
    const juce::Colour blue = SignalColours::input;
    const juce::Colour panelFill { 0xff090b11 };
    const juce::Colour bandFill { 0xff121723 };
    const juce::Colour buttonFill { 0xff1c2230 };
    const juce::Colour soloFill { 0xffffc857 };
    const juce::Colour barTrack { 0xff161b27 };
    const juce::Colour negativeCorrelation { 0xffff6b6b };

    // About 30 repaints a second. The scope's smoothing is applied once per paint, so changing
    // this also changes how fast the scope rescales.
    constexpr int refreshMs = 33;
    // The smallest peak the scope scales to, so that near silence is not blown up to fill the
    // circle.
    constexpr float scopeFloor = 0.05f;
    constexpr float scopeSmoothing = 0.1f;

    juce::Font font (float height, bool bold)
    {
        return qv::makeFont (height, bold ? juce::Font::bold : juce::Font::plain);
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& f,
                    juce::Colour colour, juce::Justification justification = juce::Justification::centred)
    {
        g.setFont (f);
        g.setColour (colour);
        // The final argument lets text that is too wide for its area end in an ellipsis.
        g.drawText (text, area, justification, true);
    }

    // Side share as a bar height fraction: the square root lifts the quiet shares into view.
    float shareHeight (float share) noexcept
    {
        // A share of 0.04 gives 0.2 of the plot height and 0.25 gives half. A negative share draws
        // no bar, and shares above 1 stop at the full height.
        return share < 0.0f ? 0.0f : std::sqrt (std::min (1.0f, share));
    }

    // The -1 that means no band would turn into a huge index, so callers check for it first.
    size_t index (int band) noexcept { return static_cast<size_t> (band); }

    void paintBandButton (juce::Graphics& g, juce::Rectangle<float> area, const char* text, bool lit,
                          juce::Colour litFill, juce::Colour litText)
    {
        g.setColour (lit ? litFill : buttonFill);
        g.fillRoundedRectangle (area, 4.0f);
        drawLabel (g, text, area, font (9.5f, true), lit ? litText : qv::kCream.withAlpha ((juce::uint8) 0x99));
        // An unlit button has a fill close to the column behind it, so it gets a faint outline as
        // well.
        if (! lit)
        {
            g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x40));
            g.drawRoundedRectangle (area, 4.0f, 0.7f);
        }
    }
}

StereoDisplay::StereoDisplay (StereoProcessor& processorToShow) : processor (processorToShow)
{
    startTimer (refreshMs);
}

StereoDisplay::~StereoDisplay()
{
    // No timer callback may reach a display that is being torn down, so the timer stops before the
    // display leaves its parent.
    stopTimer();
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

//==============================================================================
float StereoDisplay::effectiveWidth (float widthPercent, float mixPercent, bool bypassed) noexcept
{
    if (bypassed)
        return 1.0f;
    // The mix moves the width from neutral towards the set value: a width of 150 at a mix of 50
    // gives 1 + 0.5 * 0.5 = 1.25. A bypassed band counts as exactly 1.
    return 1.0f + (widthPercent / 100.0f - 1.0f) * mixPercent / 100.0f;
}

juce::String StereoDisplay::crossoverLabel (float frequency)
{
    // The unit is chosen before rounding: 2500 becomes "2.5k" and 250 stays "250", while 999.6 is
    // still below the limit and reads "1000".
    if (frequency >= 1000.0f)
        return juce::String (static_cast<double> (frequency) / 1000.0, 1) + "k";
    return juce::String (juce::roundToInt (frequency));
}

juce::String StereoDisplay::scaleLabel (int frequency)
{
    // Integer division drops the remainder, which suits the scale's marks because those from 1000
    // up are whole thousands.
    if (frequency >= 1000)
        return juce::String (frequency / 1000) + "k";
    return juce::String (frequency);
}

float StereoDisplay::parameterValue (const char* id) const
{
    // The raw value is in the parameter's own units, not 0..1. An id the state does not know reads
    // as 0.
    const auto* raw = processor.apvts.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

DisplayGeometry StereoDisplay::geometry() const
{
    // Reads the crossovers as set; DisplayGeometry applies the spacing. Building this anew on a
    // call means a resize or host automation is picked up without any cached layout to invalidate.
    BandSplit::Crossovers crossovers {};
    for (size_t k = 0; k < crossovers.size(); ++k)
        crossovers[k] = parameterValue (ParameterIds::crossover[k]);
    return DisplayGeometry ((float) getWidth(), (float) getHeight(), crossovers);
}

void StereoDisplay::beginGesture (const char* id)
{
    // Tells the host that the user has taken hold of the parameter. It needs a matching
    // endGesture, which for drags comes only in mouseUp.
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->beginChangeGesture();
}

void StereoDisplay::setParameter (const char* id, float plainValue)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void StereoDisplay::endGesture (const char* id)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->endChangeGesture();
}

//==============================================================================
void StereoDisplay::mouseMove (const juce::MouseEvent& e)
{
    const auto geo = geometry();
    const auto p = e.position;

    // Handles are tested before columns because a handle lies on the border of two columns and
    // would otherwise show the width cursor.
    if (geo.inWidenedBandArea (p) && geo.crossoverAt (p) >= 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (geo.inBandArea (p))
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor (juce::MouseCursor());
}

void StereoDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Clears any earlier target, so a press on a button or outside the bands leaves mouseDrag and
    // mouseUp with nothing to do.
    dragCrossover = -1;
    dragBand = -1;

    const auto geo = geometry();
    const auto p = e.position;
    if (! geo.inWidenedBandArea (p))
        return;

    // The buttons sit over the handles and the columns, so they are asked first.
    if (const int band = geo.soloButtonAt (p); band >= 0)
    {
        // Pressing the soloed band's button again stores -1, which means no solo. One number holds
        // the state, so soloing a band replaces the previous one.
        processor.soloBand.exchange (processor.soloBand.load() == band ? -1 : band);
        return;
    }

    if (const int band = geo.bypassButtonAt (p); band >= 0)
    {
        // A click is a complete edit, so the gesture opens and closes here instead of waiting for
        // the release.
        const char* id = ParameterIds::bandBypass[index (band)];
        beginGesture (id);
        setParameter (id, parameterValue (id) > 0.5f ? 0.0f : 1.0f);
        endGesture (id);
        return;
    }

    if (const int k = geo.crossoverAt (p); k >= 0)
    {
        // The gesture stays open across the drag, so the host sees one continuous edit; mouseUp
        // closes it using dragCrossover.
        dragCrossover = k;
        beginGesture (ParameterIds::crossover[index (k)]);
        return;
    }

    if (const int band = geo.bandAt (p); band >= 0)
    {
        dragBand = band;
        // The drag works from this starting width, not from the last value sent, so steps do not
        // accumulate rounding.
        dragStartWidth = parameterValue (ParameterIds::width[index (band)]);
        beginGesture (ParameterIds::width[index (band)]);
    }
}

void StereoDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const auto geo = geometry();

    if (dragCrossover >= 0)
    {
        // No spacing is enforced here: it is applied where the crossovers are used, so a
        // drag past a neighbour never rewrites the neighbour's parameter.
        setParameter (ParameterIds::crossover[index (dragCrossover)], geo.frequencyAt (e.position.x));
        return;
    }

    // Waiting for a real drag keeps a slightly shaky click from changing the width, and mouseUp
    // uses the same test to recognise a click. The height test prevents a division by zero.
    if (dragBand >= 0 && e.mouseWasDraggedSinceMouseDown() && geo.plotHeight > 0.0f)
    {
        // Relative to the press, so the pointer may leave the display without a jump; the
        // plot's full height spans the parameter's whole range.
        const char* id = ParameterIds::width[index (dragBand)];
        const auto range = processor.apvts.getParameterRange (id);
        const float dy = (float) e.getDistanceFromDragStartY();
        // Screen y grows downwards, so upward movement has a negative dy and raises the width: a
        // quarter of the plot height upwards adds a quarter of the range, up to its end.
        const float width = juce::jlimit (range.start, range.end,
                                          dragStartWidth - dy / geo.plotHeight * range.getRange().getLength());
        setParameter (id, width);
    }
}

void StereoDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (dragCrossover >= 0)
        endGesture (ParameterIds::crossover[index (dragCrossover)]);

    if (dragBand >= 0)
    {
        endGesture (ParameterIds::width[index (dragBand)]);
        // A plain click toggles the focus on the band. The click count keeps the second release of
        // a double click from toggling it again.
        if (! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() == 1)
            processor.focusBand.exchange (processor.focusBand.load() == dragBand ? -1 : dragBand);
    }

    dragCrossover = -1;
    dragBand = -1;
}

void StereoDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto geo = geometry();
    const auto p = e.position;
    // Double clicks on a button are left out, so two quick presses there remain two toggles and do
    // not reset the width.
    if (! geo.inBandArea (p) || geo.soloButtonAt (p) >= 0 || geo.bypassButtonAt (p) >= 0)
        return;

    if (const int band = geo.bandAt (p); band >= 0)
    {
        const char* id = ParameterIds::width[index (band)];
        // JUCE calls this after the second mouseUp, which has already closed the gesture begun by
        // the press, so opening a new one does not nest.
        beginGesture (id);
        setParameter (id, 100.0f);
        endGesture (id);
        // The first click of the pair has already toggled the focus, so it is cleared here
        // whichever way that went.
        processor.focusBand.exchange (-1);
    }
}

//==============================================================================
void StereoDisplay::timerCallback()
{
    repaint();
}

void StereoDisplay::paint (juce::Graphics& g)
{
    const auto geo = geometry();

    g.setColour (panelFill);
    g.fillRoundedRectangle (geo.frame, 10.0f);
    // withAlpha accepts a uint8 out of 255 or a float up to 1, and the cast selects the first:
    // 0x29 is 41 of 255, about 0.16.
    g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x29));
    g.drawRoundedRectangle (geo.frame, 10.0f, 1.0f);

    paintScope (g, geo);
    paintCorrelation (g, geo);
    paintFrequencyScale (g, geo);
    // Later layers cover earlier ones: the handles straddle the borders between columns, so they
    // are drawn once the columns are done.
    for (int band = 0; band < BandSplit::numBands; ++band)
        paintBand (g, geo, band);
    paintHandles (g, geo);
    paintLegend (g, geo);
}

void StereoDisplay::paintScope (juce::Graphics& g, const DisplayGeometry& geo)
{
    const auto c = geo.centre;
    const float r = geo.radius;
    // The cosine of 45 degrees times the radius, which puts the ends of the diagonals on the
    // circle.
    const float d = 0.707f * r;
    const juce::Rectangle<float> circle { c.x - r, c.y - r, 2.0f * r, 2.0f * r };

    g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x1a));
    g.drawEllipse (circle, 1.0f);
    g.drawLine (c.x, c.y - r, c.x, c.y + r, 0.7f);
    g.drawLine (c.x - r, c.y, c.x + r, c.y, 0.7f);
    g.drawLine (c.x - d, c.y - d, c.x + d, c.y + d, 0.5f);
    g.drawLine (c.x + d, c.y - d, c.x - d, c.y + d, 0.5f);

    const auto labelFont = font (9.5f, false);
    const auto labelColour = qv::kCream.withAlpha ((juce::uint8) 0x73);
    drawLabel (g, "M", { c.x - 8.0f, 11.0f, 16.0f, 10.0f }, labelFont, labelColour);
    drawLabel (g, "L", { c.x - d - 14.0f, c.y - d - 10.0f, 12.0f, 10.0f }, labelFont, labelColour);
    drawLabel (g, "R", { c.x + d + 2.0f, c.y - d - 10.0f, 12.0f, 10.0f }, labelFont, labelColour);

    constexpr int ringSize = StereoImager::scopeSize;
    std::array<float, ringSize> left {}, right {};
    float peak = 0.0001f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The points are copied first because the peak has to be known before any of them can be
        // scaled.
        left[i] = processor.scopeL[i].load (std::memory_order_relaxed);
        right[i] = processor.scopeR[i].load (std::memory_order_relaxed);
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    }

    // Smoothed at the paint rate so the picture breathes instead of jumping with every peak.
    scopePeak += (std::max (peak, scopeFloor) - scopePeak) * scopeSmoothing;
    // A mono sample at the peak lands 1.414 * 0.7, about 0.99 of the radius, from the centre.
    // While the smoothed peak lags a louder signal, points can go further out, and the clip cuts
    // them off.
    const float scale = 0.7f * r / scopePeak;

    // Restores the unclipped state on leaving the function, so the layers painted next are not
    // confined to the circle.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addEllipse (circle);
    g.reduceClipRegion (clip);

    const int newest = processor.scopeWritePos.load (std::memory_order_relaxed);
    for (int j = 0; j < ringSize; ++j)
    {
        // Steps back from the newest point. The mask wraps negative positions and needs a
        // power-of-two ring: with 1024 points, position 0 and j = 0 give -1, which becomes 1023.
        const auto i = static_cast<size_t> ((newest - 1 - j) & (ringSize - 1));
        // Turns the sample pair by 45 degrees, so equal channels run vertically and opposite ones
        // horizontally. A positive left sample alone goes up and to the left, along the L
        // diagonal.
        const float px = (right[i] - left[i]) * 0.707f;
        const float py = -(left[i] + right[i]) * 0.707f;
        const float age = (float) j / (float) ringSize;
        // The newest point is violet at 0.75 opacity; with age the points shift to cyan and fade
        // out.
        g.setColour (violet.interpolatedWith (qv::kCyan, age).withAlpha ((1.0f - age) * 0.75f));
        g.fillEllipse (c.x + px * scale - 1.0f, c.y + py * scale - 1.0f, 2.0f, 2.0f);
    }
}

void StereoDisplay::paintCorrelation (juce::Graphics& g, const DisplayGeometry& geo) const
{
    const int focus = processor.focusBand.load();
    // The range is checked because the focus indexes both the band names and the side shares
    // below.
    const bool focused = focus >= 0 && focus < BandSplit::numBands;

    if (focused)
        drawLabel (g, juce::String (bname[index (focus)]) + " ONLY", { 12.0f, 5.0f, 90.0f, 10.0f }, font (9.5f, true),
                   qv::kCyan, juce::Justification::centredLeft);
    else
        drawLabel (g, "ALL", { 12.0f, 5.0f, 90.0f, 10.0f }, font (9.5f, true), qv::kCream.withAlpha ((juce::uint8) 0x73),
                   juce::Justification::centredLeft);

    // A focused band has no correlation of its own; its output side share stands in for it.
    float v = processor.correlation.load();
    if (focused)
    {
        const float s = processor.bandSideOut[index (focus)].load();
        // A side share of 0 reads as +1, 0.5 as 0 and 1 as -1. A negative share counts as no side
        // signal and reads +1.
        v = s < 0.0f ? 1.0f : 1.0f - 2.0f * std::min (1.0f, s);
    }

    // The bar in a strip at the bottom of the inner area, as wide as the scope:
    // gh = min(ih, 20); yb = 12 + ih - gh + 4; bwb = max(0, sw - 4); bhb = max(0, gh - 8).
    const float stripHeight = std::min (geo.innerHeight, 20.0f);
    const float barTop = 12.0f + geo.innerHeight - stripHeight + 4.0f;
    const float barWidth = std::max (0.0f, geo.scopeWidth - 4.0f);
    const float barHeight = std::max (0.0f, stripHeight - 8.0f);

    g.setColour (barTrack);
    g.fillRoundedRectangle (14.0f, barTop, barWidth, barHeight, 3.0f);

    // This equals the scope's centre x, since 14 + (sw - 4) / 2 is 12 + sw / 2, so the zero mark
    // sits under the vertical axis.
    const float zeroX = 14.0f + barWidth / 2.0f;
    const float valueX = zeroX + v * barWidth / 2.0f;
    g.setColour (v < 0.0f ? negativeCorrelation : qv::kCyan);
    // The bar grows from zero in either direction, so the smaller x is its left edge and the
    // distance its width.
    g.fillRoundedRectangle (std::min (valueX, zeroX), barTop, std::abs (valueX - zeroX), barHeight, 3.0f);

    const auto markColour = qv::kCream.withAlpha ((juce::uint8) 0x80);
    g.setColour (markColour);
    g.drawLine (zeroX, barTop - 2.0f, zeroX, barTop + barHeight + 2.0f, 0.8f);
    drawLabel (g, "-1", { 14.0f, barTop - 11.0f, 16.0f, 10.0f }, font (9.0f, false), markColour,
               juce::Justification::centredLeft);
    drawLabel (g, "+1", { 14.0f + barWidth - 16.0f, barTop - 11.0f, 16.0f, 10.0f }, font (9.0f, false), markColour,
               juce::Justification::centredRight);
}

void StereoDisplay::paintFrequencyScale (juce::Graphics& g, const DisplayGeometry& geo) const
{
    constexpr int marks[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000 };
    // The labels are centred on their frequencies and sit just below the plot, in the rows that
    // DisplayGeometry keeps free under it.
    for (const int f : marks)
        drawLabel (g, scaleLabel (f), { geo.xOf ((float) f) - 16.0f, geo.plotBottom + 2.0f, 32.0f, 10.0f }, font (9.5f, false),
                   qv::kCream.withAlpha ((juce::uint8) 0x59));
}

void StereoDisplay::paintBand (juce::Graphics& g, const DisplayGeometry& geo, int band) const
{
    const auto b = index (band);
    // A column 1.5 pixels inside the band's edges on the axis: left = X(lo) + 1.5,
    // wb = max(0, X(hi) - X(lo) - 3); yM = plotTop + ph / 2.
    const float lo = geo.edges[b];
    const float hi = geo.edges[b + 1];
    // The inset leaves 3 pixels between neighbouring columns, where the handles are drawn. Hit
    // tests still use the full band, so the gaps remain clickable.
    const float left = geo.xOf (lo) + 1.5f;
    const float columnWidth = std::max (0.0f, geo.xOf (hi) - geo.xOf (lo) - 3.0f);
    const float top = DisplayGeometry::plotTop;
    const float plotMiddle = top + geo.plotHeight / 2.0f;

    const float width = parameterValue (ParameterIds::width[b]);
    const float mix = parameterValue (ParameterIds::mix[b]);
    const bool bypassed = parameterValue (ParameterIds::bandBypass[b]) > 0.5f;

    g.setColour (bandFill);
    g.fillRoundedRectangle (left, top, columnWidth, geo.plotHeight, 4.0f);

    if (band == processor.focusBand.load())
    {
        g.setColour (qv::kCyan.withAlpha ((juce::uint8) 0xcc));
        // Pulled in by half a pixel on each side so that the outline stays close to the column's
        // own edge.
        g.drawRoundedRectangle (left + 0.5f, top + 0.5f, std::max (0.0f, columnWidth - 1.0f), std::max (0.0f, geo.plotHeight - 1.0f),
                                4.0f, 1.2f);
    }

    // Shows the width after mix and bypass, so the bar can differ from the value being dragged: a
    // band with a mix of 0 stays at 100 % wherever its width is set.
    const float effective = effectiveWidth (width, mix, bypassed);
    const auto barAlpha = (juce::uint8) (bypassed ? 0x14 : 0x38);
    const float capAlpha = bypassed ? 0.35f : 1.0f;

    // The width bar rises from the plot's bottom, half the plot at 100 %: top = yB - ph * k / 2.
    const float barTop = geo.plotBottom - geo.plotHeight * effective / 2.0f;
    g.setColour (violet.withAlpha (barAlpha));
    g.fillRoundedRectangle (left, barTop, columnWidth, geo.plotBottom - barTop, 4.0f);
    g.setColour (violet.withAlpha (capAlpha));
    g.fillRect (left, barTop - 1.0f, columnWidth, 2.0f);

    if (columnWidth >= 0.1f)
    {
        constexpr float dashes[] = { 3.0f, 3.0f };
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x2e));
        // Marks 100 %, the height at which the width bar leaves the side signal as it came in.
        g.drawDashedLine ({ left, plotMiddle, left + columnWidth, plotMiddle }, dashes, 2, 0.7f);
    }

    // Side-share bars either side of the column's centre m = left + wb / 2, each
    // bb = min(wb * 0.18, 10) wide.
    const float shareBarWidth = std::min (columnWidth * 0.18f, 10.0f);
    const float columnCentre = left + columnWidth / 2.0f;
    const float inHeight = geo.plotHeight * shareHeight (processor.bandSideIn[b].load());
    const float outHeight = geo.plotHeight * shareHeight (processor.bandSideOut[b].load());
    // SignalColours::input at about 0.85 opacity, written out in full, so a change of that colour
    // must be repeated here to keep the bars and the legend alike.
    g.setColour (juce::Colour (0xd94aa8ff));
    g.fillRoundedRectangle (columnCentre - shareBarWidth - 1.5f, geo.plotBottom - inHeight, shareBarWidth, inHeight, 2.0f);
    g.setColour (violet.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (columnCentre + 1.5f, geo.plotBottom - outHeight, shareBarWidth, outHeight, 2.0f);

    drawLabel (g, juce::String (juce::roundToInt (effective * 100.0f)) + " %", { left, 19.0f, columnWidth, 14.0f }, font (10.5f, true),
               qv::kCream.withAlpha ((juce::uint8) 0xcc));

    // Uses the same rectangles as the hit tests, so what is drawn is what can be pressed.
    paintBandButton (g, geo.bypassButton (band), "B", bypassed, qv::kBlue, juce::Colours::white);
    paintBandButton (g, geo.soloButton (band), "S", band == processor.soloBand.load(), soloFill, qv::kBg);
}

void StereoDisplay::paintHandles (juce::Graphics& g, const DisplayGeometry& geo) const
{
    // Starts at 1 and stops at the last crossover, leaving out the fixed ends of the axis.
    for (size_t k = 1; k <= BandSplit::numCrossovers; ++k)
    {
        const float f = geo.edges[k];
        const float x = geo.xOf (f);
        g.setColour (qv::kCyan.withAlpha ((juce::uint8) 0xbf));
        // Spans 0.42 to 0.58 of the plot, centred on its middle. The area that can be grabbed is
        // larger: the full plot height and just under 5 pixels either side.
        g.fillRoundedRectangle (x - 1.5f, DisplayGeometry::plotTop + 0.42f * geo.plotHeight, 3.0f, 0.16f * geo.plotHeight, 1.5f);
        // Labels the spaced frequency, which can differ from the parameter when crossovers are set
        // too close together.
        drawLabel (g, crossoverLabel (f), { x - 20.0f, geo.plotBottom - 13.0f, 40.0f, 11.0f }, font (9.0f, true), qv::kCyan);
    }
}

void StereoDisplay::paintLegend (juce::Graphics& g, const DisplayGeometry& geo) const
{
    // Anchored to the right end of the band area, so the legend moves with the display's width;
    // its colours are those of the input and output share bars.
    const float right = geo.bandLeft + geo.bandWidth;
    drawLabel (g, "IN", { right - 70.0f, 5.0f, 24.0f, 10.0f }, font (9.5f, true), blue, juce::Justification::centredRight);
    drawLabel (g, "OUT", { right - 40.0f, 5.0f, 36.0f, 10.0f }, font (9.5f, true), violet,
               juce::Justification::centredRight);
}
