/*
 * Paints a layered decoration out of gradients and sampled curves, placed relative to the edges of
 * the given area. Glows come first, then the bottom fade, then the two ribbons, and last a dark
 * patch that also covers whatever ribbon lies beneath it. A ribbon turns a line's position in the
 * bundle and a distance along it into a point, and its bands and lines are all traced through that
 * one function. Most of the area gets only translucent paint, so the caller supplies the
 * background.
 */
#include "NeonBackdrop.h"

#include "Palette.h"

#include <cmath>

namespace qv
{
    const juce::Colour NeonBackdrop::violet { 0xffb45cff };

    namespace
    {
        constexpr float twoPi = 6.283185f;
        constexpr float pi = juce::MathConstants<float>::pi;

        // The outer stop keeps the hue and drops only the alpha, so the glow doesn't turn grey as
        // it fades. At half the radius 30 percent of the strength is left, a steeper fall than a
        // straight fade.
        void glowSpot (juce::Graphics& g, juce::Rectangle<float> area, float cx, float cy, float radius,
                       juce::Colour colour, float alpha)
        {
            juce::ColourGradient glow (colour.withAlpha (alpha), cx, cy, colour.withAlpha ((juce::uint8) 0),
                                       cx + radius, cy, true);
            glow.addColour (0.5, colour.withAlpha (0.3f * alpha));
            g.setGradientFill (glow);
            g.fillRect (area);
        }

        juce::ColourGradient alongRibbon (juce::Point<float> a, juce::Point<float> b, juce::Colour from, juce::Colour to)
        {
            return { from, a, to, b, false };
        }

        // Works on its own copy, so the caller can still use the gradient at full strength
        // afterwards.
        juce::ColourGradient faded (juce::ColourGradient gradient, float factor)
        {
            for (int i = 0; i < gradient.getNumColours(); ++i)
            {
                const auto c = gradient.getColour (i);
                gradient.setColour (i, c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * factor))));
            }
            return gradient;
        }
    }

    juce::Point<float> NeonBackdrop::Ribbon::point (float c, float t) const noexcept
    {
        const auto d = end - start;
        // The minimum of 1 avoids a division by zero when both ends coincide; the normal is then
        // zero and every point falls on the start.
        const float length = juce::jmax (std::hypot (d.x, d.y), 1.0f);
        const juce::Point<float> normal { -d.y / length, d.x / length };
        const float w = twoPi * cycles;

        // The envelope is zero at both ends, so every line starts at `start` and ends at `end`.
        const float envelope = std::pow (juce::jmax (std::sin (pi * t), 0.0f), 1.3f);
        // The first term fans the lines out around the middle one, the second moves them together
        // as a wave. With spread 16 and t = 0.5, the fan term is about -9.7 at c = 0 and 5.3 at c
        // = 1, so the bundle is deliberately uneven.
        const float offset = (c - 0.5f) * spread * envelope * (1.0f + 0.35f * std::sin (5.0f * t + 2.0f * c))
                             + amplitude * envelope * std::sin (0.9f * c + w * t + phase);
        return start + d * t + normal * offset;
    }

    float NeonBackdrop::Ribbon::lineFraction (int line) const noexcept
    {
        // Six lines give 0, 0.2 and so on up to 1. A single line sits in the middle, which also
        // avoids dividing by zero.
        return lines > 1 ? (float) line / (float) (lines - 1) : 0.5f;
    }

    void NeonBackdrop::Ribbon::draw (juce::Graphics& g) const
    {
        // Follows one line from start to end (or back); only the very first point of a path opens it.
        auto trace = [this] (juce::Path& p, float c, int steps, bool forward, bool opens) {
            for (int k = 0; k <= steps; ++k)
            {
                const auto pt = point (c, (float) (forward ? k : steps - k) / (float) steps);
                if (opens && k == 0)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
            }
        };

        // Translucent bands fill every other gap between neighbouring lines, under all the lines.
        for (int j = 0; j == 0 || j + 1 < lines; j += 2)
        {
            juce::Path band;
            trace (band, lineFraction (j), 120, true, true);
            // Running back along the neighbour makes the outline one loop around the gap; going
            // forward again would make it cut across itself.
            trace (band, lineFraction (j + 1), 120, false, false);
            band.closeSubPath();
            g.setGradientFill (alongRibbon (start, end, kCyan.withAlpha (0.1f * alpha), violet.withAlpha (0.16f * alpha)));
            g.fillPath (band);
        }

        const auto middle = violet.interpolatedWith (kCyan, 0.35f);
        for (int v = 0; v < lines; ++v)
        {
            juce::Path line;
            trace (line, lineFraction (v), 160, true, true);

            const bool bright = isBright (v);
            auto gradient = alongRibbon (start, end, kCyan.withAlpha (alpha * (bright ? 0.9f : 0.45f)),
                                         violet.withAlpha (alpha * (bright ? 1.0f : 0.6f)));
            gradient.addColour (0.45, middle.withAlpha (alpha * (bright ? 1.0f : 0.5f)));

            if (bright)
            {
                // The wide, faint stroke must go under the thin one to read as a glow around it.
                g.setGradientFill (faded (gradient, 0.16f));
                g.strokePath (line, juce::PathStrokeType (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            g.setGradientFill (gradient);
            g.strokePath (line, juce::PathStrokeType (bright ? 1.3f : 0.7f, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
        }
    }

    void NeonBackdrop::paint (juce::Graphics& g, juce::Rectangle<float> area, float q)
    {
        const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const float right = x + w, bottom = y + h;

        // The fixed factors are multiplied by the intensity and used as alpha fractions, so an
        // intensity between 0 and 1 keeps them in range.
        glowSpot (g, area, x - 40.0f, bottom - 125.0f, 200.0f, kCyan, 0.18f * q);
        glowSpot (g, area, x + 30.0f, bottom - 35.0f, 230.0f, violet, 0.32f * q);
        glowSpot (g, area, right - 90.0f, y - 40.0f, 250.0f, violet, 0.24f * q);
        glowSpot (g, area, right - 300.0f, y - 60.0f, 200.0f, kCyan, 0.08f * q);

        // The fade reaches full strength 2 px above the bottom, leaving a solid strip there.
        // Neither it nor the patch scales with the intensity.
        g.setGradientFill (juce::ColourGradient (kBg.withAlpha ((juce::uint8) 0), 0.0f, bottom - 44.0f, kBg, 0.0f, bottom - 2.0f, false));
        g.fillRect (juce::Rectangle<float> (x, bottom - 44.0f, w, 44.0f));

        // The values follow the member order of Ribbon, so reordering its fields would silently
        // change the shape. This ribbon starts 50 px left of the area, and the next one ends 40 px
        // right of it.
        Ribbon { { x - 50.0f, bottom - 90.0f }, { x + 186.0f, bottom - 14.0f }, 10.0f, 0.62f, 2.5f, 6, 34.0f, 0.85f * q }.draw (g);
        Ribbon { { right - 330.0f, y + 34.0f }, { right + 40.0f, y + 2.0f }, 11.0f, 1.0f, 0.3f, 6, 16.0f, 0.8f * q }.draw (g);

        // Keeps the logo column calm against the glows.
        juce::ColourGradient patch (kBg.withAlpha ((juce::uint8) 0xeb), x + 95.0f, y + h / 2.0f,
                                    kBg.withAlpha ((juce::uint8) 0), x + 230.0f, y + h / 2.0f, true);
        // The patch has a radius of 135 px. This stop, about 84 px out, holds the alpha at 80
        // percent, so the cover is nearly even inside and falls away over the last 51 px.
        patch.addColour (0.62, kBg.withAlpha ((juce::uint8) 0xcc));
        g.setGradientFill (patch);
        g.fillRect (area);
    }
}
