#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qv
{
    // A static decoration behind the editor: corner glows, two ribbons of waving neon lines,
    // a fade along the bottom edge and a dark patch behind the logo column.
    class NeonBackdrop
    {
    public:
        // A bundle of lines that leave `start` together, fan out and meet again at `end`.
        struct Ribbon
        {
            juce::Point<float> start, end;
            float amplitude, cycles, phase;
            int lines;
            float spread, alpha;

            // Line position c runs 0..1 across the bundle, t 0..1 along it.
            juce::Point<float> point (float c, float t) const noexcept;
            float lineFraction (int line) const noexcept;
            static bool isBright (int line) noexcept { return line == 0 || line == 3; }

            void draw (juce::Graphics&) const;
        };

        // Intensity scales every glow and ribbon; the editor's default look uses 0.55.
        static void paint (juce::Graphics&, juce::Rectangle<float> area, float intensity);

        static const juce::Colour violet;
    };
}
