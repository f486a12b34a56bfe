/*
 * Paints buttons, combo boxes and rotary knobs from vector shapes and gradients. The constructor
 * registers default colours, and the paint methods look up some of them again, so a single
 * component can still override those. Buttons choose between two background painters, and between
 * plain text and text with an icon, by properties set on the button itself. A knob's measurements
 * are worked out first, then its layers are painted from back to front, with later ones covering
 * parts of earlier ones. Nothing is remembered between paint calls.
 */
#include "Look.h"

#include "Palette.h"

#include <cmath>

namespace qv
{
    namespace
    {
        constexpr float twoPi = juce::MathConstants<float>::twoPi;
        constexpr float pi = juce::MathConstants<float>::pi;

        // The cast picks the overload that takes a byte; the float overload would read the number
        // as a fraction of 1. Values above 255 would wrap round, so callers must stay within a
        // byte.
        juce::Colour withAlphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

        // Scales the alpha the colour already has instead of replacing it: 255 becomes 128, and
        // 128 becomes 64.
        juce::Colour halfAlpha (juce::Colour c)
        {
            return withAlphaByte (c, juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.5f)));
        }

        // The inset keeps a 0.7 px border, which reaches 0.35 px beyond the edge it is centred on,
        // inside the component. A 100 by 24 component gives 98.5 by 22.5, and a size below 1.5 px
        // gives zero, not a negative length.
        juce::Rectangle<float> flatArea (float width, float height)
        {
            return { 0.75f, 0.75f, juce::jmax (0.0f, width - 1.5f), juce::jmax (0.0f, height - 1.5f) };
        }

        // Angles are in radians, clockwise from twelve o'clock, the same convention as a slider's
        // rotary angles. The final true opens a new sub-path; without it a line would run in from
        // the path's origin.
        void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to,
                        const juce::PathStrokeType& stroke)
        {
            juce::Path arc;
            arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
            g.strokePath (arc, stroke);
        }

        void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
        {
            g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
        }

        // Pressing takes precedence over hovering and brightens twice as much. The toggle state
        // changes only the border here, so a lit fill has to arrive through the base colour.
        void drawFlatBackground (juce::Graphics& g, juce::Button& button, juce::Colour base, bool highlighted, bool down)
        {
            const auto area = flatArea ((float) button.getWidth(), (float) button.getHeight());
            auto fill = base;
            if (highlighted || down)
                fill = fill.brighter (down ? 0.12f : 0.06f);

            g.setColour (fill);
            g.fillRoundedRectangle (area, 6.0f);
            g.setColour (button.getToggleState() ? withAlphaByte (juce::Colours::white, 0x59) : withAlphaByte (kCream, 0x52));
            g.drawRoundedRectangle (area, 6.0f, 0.7f);
        }

        void drawStandardBackground (juce::Graphics& g, juce::Button& button, juce::Colour base, bool highlighted, bool down)
        {
            const bool toggled = button.getToggleState();
            const auto width = (float) button.getWidth();
            const auto height = (float) button.getHeight();
            // The pressed body sinks by half a pixel into the room left for its shadow.
            const juce::Rectangle<float> body { 0.5f, down ? 1.0f : 0.5f, juce::jmax (0.0f, width - 1.0f),
                                                juce::jmax (0.0f, height - 2.0f) };
            // Half the height is the largest radius that still fits: a body 8 px high gets 4, one
            // 22 px high gets the full 6.
            const float corner = juce::jmin (body.getHeight() * 0.5f, 6.0f);

            if (highlighted && ! down)
                base = base.brighter (0.08f);

            if (! down)
            {
                // The shadow lies one pixel below the raised body and must be painted first, so
                // that only its lower edge remains visible.
                g.setColour (withAlphaByte (juce::Colours::black, 0x61));
                g.fillRoundedRectangle (body.withY (1.5f), corner);
            }

            const auto light = base.brighter (toggled ? 0.14f : 0.13f);
            const auto dark = base.darker (toggled ? 0.14f : 0.2f);
            // Swapping the two ends when pressed puts the dark shade on top, which makes the
            // button look pushed in.
            g.setGradientFill (juce::ColourGradient::vertical (down ? dark : light, body.getY(),
                                                               down ? light : dark, body.getBottom()));
            g.fillRoundedRectangle (body, corner);

            if (! down)
            {
                // Only the top strip of the inner outline should show, as a highlight along the
                // upper edge. The clip has to end with this block, or the full outline below would
                // be cut to the same strip.
                juce::Graphics::ScopedSaveState clipped (g);
                g.reduceClipRegion ((int) body.getX(), (int) body.getY(), juce::roundToInt (body.getWidth()),
                                    juce::roundToInt (juce::jmax (corner, 2.0f)));
                g.setColour (withAlphaByte (juce::Colours::white, toggled ? 0x38 : 0x12));
                g.drawRoundedRectangle (body.reduced (0.6f), corner, 1.0f);
            }

            // A lit button is told apart by its colour alone, so it drops the outline.
            if (! toggled)
            {
                // Buttons borrow the combo box outline colour, so changing that colour affects
                // both kinds of control.
                g.setColour (button.findColour (juce::ComboBox::outlineColourId));
                g.drawRoundedRectangle (body, corner, 1.0f);
            }
        }
    }

    // These are fallbacks for components that set no colour of their own. Lit buttons pair the
    // bright accent with the dark window colour as text, so those two entries should change
    // together.
    Look::Look()
    {
        setColour (juce::Slider::textBoxTextColourId, kCream);
        setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        setColour (juce::Label::textColourId, kCream);
        setColour (juce::ComboBox::backgroundColourId, kPanel);
        setColour (juce::ComboBox::textColourId, kCream);
        setColour (juce::ComboBox::outlineColourId, withAlphaByte (kCyan, 0x80));
        setColour (juce::ComboBox::arrowColourId, kCyan);
        setColour (juce::PopupMenu::backgroundColourId, kPanel);
        setColour (juce::PopupMenu::textColourId, kCream);
        setColour (juce::PopupMenu::highlightedBackgroundColourId, withAlphaByte (kCyan, 0x4c));
        setColour (juce::TextButton::buttonColourId, kPanel);
        setColour (juce::TextButton::buttonOnColourId, kCyan);
        setColour (juce::TextButton::textColourOffId, kCream);
        setColour (juce::TextButton::textColourOnId, kBg);
        setColour (juce::ComboBox::buttonColourId, kPanel);
    }

    Look::~Look() = default;

    // For an area of 100 by 80 at the origin, the 6 px margins leave 88 by 68, so the diameter is
    // 68 and the centre (50, 40). The body radius is 23, the halo and track radii are both 31, and
    // the face radius is 20.47.
    Look::KnobGeometry Look::knobGeometry (int x, int y, int width, int height) noexcept
    {
        KnobGeometry k {};
        const auto w = (float) juce::jmax (width - 12, 0);
        const auto h = (float) juce::jmax (height - 12, 0);
        k.diameter = juce::jmin (w, h);
        k.centreX = (float) x + 6.0f + w * 0.5f;
        k.centreY = (float) y + 6.0f + h * 0.5f;
        k.radius = (k.diameter - 22.0f) * 0.5f;
        k.haloRadius = k.radius + 8.0f;
        // Half of the 5 px track stroke reaches 2.5 px outward, so 3 px keeps it within the usable
        // square.
        k.arcRadius = k.diameter * 0.5f - 3.0f;
        // The 2 px minimum takes over once the body radius drops below about 18.
        k.faceInset = juce::jmax (0.11f * k.radius, 2.0f);
        k.faceRadius = juce::jmax (2.0f * k.radius - 2.0f * k.faceInset, 0.0f) * 0.5f;
        return k;
    }

    void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                     bool highlighted, bool down)
    {
        // Disabling a button fades only its fill; borders and shadow keep their strength.
        const auto base = button.isEnabled() ? backgroundColour : halfAlpha (backgroundColour);

        // Only the presence of the property counts, so a button that holds it with the value false
        // is still painted flat.
        if (button.getProperties().contains ("qvFlat"))
            drawFlatBackground (g, button, base, highlighted, down);
        else
            drawStandardBackground (g, button, base, highlighted, down);
    }

    void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
    {
        if (! button.getProperties().contains ("qvPower"))
        {
            juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
            return;
        }

        const int height = button.getHeight();
        const bool toggled = button.getToggleState();
        // The icon shrinks with buttons less than 23 px high. At height 24 it is 13 px wide, spans
        // x from 9 to 22, and the text area starts at 25.
        const float d = (float) juce::jmin (height - 10, 13);
        const float r = d * 0.5f;
        const float cx = 9.0f + r;
        const float cy = (float) height * 0.5f + 0.5f;

        // The arc leaves a gap at twelve o'clock for the stem.
        g.setColour (toggled ? juce::Colours::white : kCyan);
        strokeArc (g, cx, cy, r, 0.62f, twoPi - 0.62f,
                   juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.drawLine (cx, cy - r - 1.5f, cx, cy - 0.5f, 1.6f);

        g.setColour (button.findColour (toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
        g.setFont (getTextButtonFont (button, height));
        const float textLeft = d + 12.0f;
        // The text is centred in what remains right of the icon, less a 5 px margin: a button 80
        // px wide with a 13 px icon leaves 50 px. Narrow buttons end at zero width.
        const float textWidth = juce::jmax (0.0f, juce::jmax (0.0f, (float) button.getWidth() - textLeft) - 5.0f);
        g.drawText (button.getButtonText(), juce::Rectangle<float> (textLeft, 0.0f, textWidth, (float) height),
                    juce::Justification::centred, true);
    }

    void Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
    {
        const auto area = flatArea ((float) width, (float) height);
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (area, 5.0f, 0.7f);

        const float w = (float) width;
        const float midY = (float) height * 0.5f;
        juce::Path arrow;
        // The arrow hangs at fixed distances from the right edge and ignores the button rectangle
        // JUCE passes in. At width 100 and height 24 it runs from (81, 10) through (85, 14) to
        // (89, 10).
        arrow.startNewSubPath (w - 19.0f, midY - 2.0f);
        arrow.lineTo (w - 15.0f, midY + 2.0f);
        arrow.lineTo (w - 11.0f, midY - 2.0f);
        g.setColour (withAlphaByte (box.findColour (juce::ComboBox::arrowColourId), box.isEnabled() ? 0xe6 : 0x33));
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                 float startAngle, float endAngle, juce::Slider& slider)
    {
        const auto k = knobGeometry (x, y, width, height);
        const float cx = k.centreX, cy = k.centreY, R = k.radius;
        // The position is a proportion from 0 to 1. With a range of 1.2 pi to 2.8 pi, 0.5 gives 2
        // pi, which points straight up.
        const float angle = startAngle + sliderPos * (endAngle - startAngle);

        const float shadowY = cy + 3.5f;
        juce::ColourGradient shadow (withAlphaByte (juce::Colours::black, 0x99), cx, shadowY,
                                     juce::Colours::transparentBlack, cx + k.haloRadius, shadowY, true);
        // The guard avoids dividing by zero on tiny knobs. With a body radius of 23 the stop lands
        // at 0.68, so the shadow stays dark beneath the body and fades mostly outside it.
        if (k.haloRadius > 0.0f)
            shadow.addColour ((double) (0.92f * R / k.haloRadius), withAlphaByte (juce::Colours::black, 0x73));
        g.setGradientFill (shadow);
        fillCircle (g, cx, shadowY, k.haloRadius);

        const juce::PathStrokeType trackStroke (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (kPanel.brighter (0.25f));
        strokeArc (g, cx, cy, k.arcRadius, startAngle, endAngle, trackStroke);
        // Only a colour set on the slider itself counts. Calling findColour alone would fall back
        // to the look-and-feel's own fill colour, not the accent.
        g.setColour (slider.isColourSpecified (juce::Slider::rotarySliderFillColourId)
                         ? slider.findColour (juce::Slider::rotarySliderFillColourId)
                         : kCyan);
        strokeArc (g, cx, cy, k.arcRadius, startAngle, angle, trackStroke);

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff4a546c), cy - R, juce::Colour (0xff07090d), cy + R));
        fillCircle (g, cx, cy, R);

        // The face is lit from the upper left.
        const float f = k.faceRadius;
        // The gradient's radius is the distance between its two points, about 1.84 times the face
        // radius. That exceeds the distance to the farthest edge of the face, so the shading never
        // flattens out.
        juce::ColourGradient face (juce::Colour (0xff353d52), cx - 0.4f * f, cy - 0.55f * f,
                                   juce::Colour (0xff10131c), cx + 0.5f * f, cy + 1.05f * f, true);
        face.addColour (0.55, juce::Colour (0xff1c2130));
        g.setGradientFill (face);
        g.fillEllipse (cx - R + k.faceInset, cy - R + k.faceInset, 2.0f * f, 2.0f * f);

        const juce::PathStrokeType rimStroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.setColour (withAlphaByte (juce::Colours::white, 0x29));
        // A light arc around twelve o'clock and a dark one around six form a bevel. The 0.8 px
        // inset keeps the 1.2 px stroke within the face.
        strokeArc (g, cx, cy, f - 0.8f, -1.25f, 1.25f, rimStroke);
        g.setColour (withAlphaByte (juce::Colours::black, 0x59));
        strokeArc (g, cx, cy, f - 0.8f, pi - 1.1f, pi + 1.1f, rimStroke);

        // The pointer is built upright around the origin, so it must be rotated before it is moved
        // to the knob's centre; the other order would swing it around the component's corner.
        const auto turn = juce::AffineTransform::rotation (angle).translated (cx, cy);
        juce::Path outer, inner;
        // For a face radius of 20 the dark shape spans y from -18 to -6 and the cream one from -17
        // to -7, leaving a dark rim of about 1 px all round.
        outer.addRoundedRectangle (-2.6f, 2.0f - f, 5.2f, 2.0f + f * 0.5f, 2.6f);
        inner.addRoundedRectangle (-1.5f, 3.0f - f, 3.0f, f * 0.5f, 1.5f);
        g.setColour (withAlphaByte (juce::Colours::black, 0x73));
        g.fillPath (outer, turn);
        g.setColour (kCream);
        g.fillPath (inner, turn);
    }
}
