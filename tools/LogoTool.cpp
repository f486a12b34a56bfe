// Draws the Daredo logo: four lenses that share their tips but open ever wider, as a
// vectorscope trace opens from a mono line to wide stereo, one for each band.
//
//   daredo-logo resources/logo.png

#include <juce_gui_basics/juce_gui_basics.h>

#include "display/SignalColours.h"
#include "qv/Palette.h"

#include <iostream>

namespace
{
    constexpr int logoSize = 360;

    // A pointed lens of half-width a and half-height b around the centre: two circular arcs
    // meeting at the top and bottom.
    juce::Path lens (juce::Point<float> centre, float a, float b)
    {
        const float radius = (a * a + b * b) / (2.0f * a);
        const float tip = std::atan2 (radius - a, b);
        juce::Path path;
        path.addCentredArc (centre.x + a - radius, centre.y, radius, radius, 0.0f, tip,
                            juce::MathConstants<float>::pi - tip, true);
        path.addCentredArc (centre.x - a + radius, centre.y, radius, radius, 0.0f,
                            juce::MathConstants<float>::pi + tip, juce::MathConstants<float>::twoPi - tip, false);
        path.closeSubPath();
        return path;
    }

    juce::Image drawLogo()
    {
        juce::Image image (juce::Image::ARGB, logoSize, logoSize, true);
        juce::Graphics g (image);

        const juce::Point<float> centre { 180.0f, 180.0f };
        g.setColour (qv::kCream.withAlpha (0.16f));
        g.drawEllipse (juce::Rectangle<float> (344.0f, 344.0f).withCentre (centre), 2.5f);

        constexpr float halfHeight = 150.0f;
        constexpr float halfWidths[] = { 14.0f, 50.0f, 90.0f, 130.0f };

        for (size_t i = 0; i < std::size (halfWidths); ++i)
        {
            const float amount = (float) i / (float) (std::size (halfWidths) - 1);
            g.setColour (qv::kCyan.interpolatedWith (SignalColours::processed, amount));
            g.strokePath (lens (centre, halfWidths[i], halfHeight),
                          juce::PathStrokeType (12.0f - 2.0f * (float) i, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        return image;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: daredo-logo OUTPUT.png\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    (void) output.deleteFile();

    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (drawLogo(), stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
