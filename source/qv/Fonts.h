#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place that knows how fonts are made and measured in the JUCE version we build against.
namespace qv
{
    inline juce::Font makeFont (float height, int style = juce::Font::plain)
    {
#if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (height, style));
#else
        return juce::Font (height, style);
#endif
    }

    inline float textWidth (const juce::Font& font, const juce::String& text)
    {
#if JUCE_MAJOR_VERSION >= 8
        return juce::GlyphArrangement::getStringWidth (font, text);
#else
        return font.getStringWidthFloat (text);
#endif
    }
}
