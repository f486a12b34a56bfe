#include "ScaledEditor.h"

#include "Palette.h"

namespace qv
{
    namespace
    {
        // Generous for "100" with any sane padding, small enough that a stray huge file in
        // its place costs nothing to open.
        constexpr int scaleFilePrefixBytes = 4096;

        bool isSpace (char c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        }

        bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

        // The leading integer of the text after leading white space, 0 when there is none.
        // Saturates instead of overflowing: any long number is simply "another number".
        int leadingInteger (const char* text, size_t length) noexcept
        {
            size_t i = 0;
            while (i < length && isSpace (text[i]))
                ++i;

            bool negative = false;
            if (i < length && (text[i] == '+' || text[i] == '-'))
                negative = text[i++] == '-';

            int value = 0;
            for (; i < length && isDigit (text[i]); ++i)
                value = std::min (value * 10 + (text[i] - '0'), 100000);

            return negative ? -value : value;
        }

        juce::String percentText (float scale) { return juce::String (juce::roundToInt (scale * 100.0f)); }
    }

    juce::File uiScaleFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Application Support")
            .getChildFile ("Quorvane Audio")
            .getChildFile ("window-size.txt");
    }

    float readUiScale (const juce::File& file)
    {
        // The file lies in a folder anybody can write to: read only a bounded prefix, and
        // treat whatever is there as text that may or may not hold a number.
        if (! file.existsAsFile())
            return 1.0f;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return 1.0f;

        char prefix[scaleFilePrefixBytes];
        const int bytesRead = stream.read (prefix, (int) sizeof (prefix));
        const int percent = leadingInteger (prefix, (size_t) std::max (0, bytesRead));

        if (percent == 85)
            return 0.85f;
        if (percent == 75)
            return 0.75f;
        return 1.0f;
    }

    ScaledEditor::ScaledEditor (juce::AudioProcessor& owner, juce::AudioProcessorEditor* contentToOwn)
        : juce::AudioProcessorEditor (owner), content (contentToOwn)
    {
        addAndMakeVisible (*content);

        sizeButton.setColour (juce::TextButton::buttonColourId, kPanel);
        sizeButton.setColour (juce::TextButton::textColourOffId, kCream.withAlpha ((juce::uint8) 0xb2));
        sizeButton.setTooltip ("Window size");
        sizeButton.onClick = [this] { cycleScale(); };
        addAndMakeVisible (sizeButton);

        scale = readUiScale (uiScaleFile());
        apply();
        resized();
    }

    ScaledEditor::~ScaledEditor() = default;

    void ScaledEditor::cycleScale()
    {
        scale = scale > 0.9f ? 0.85f : (scale > 0.8f ? 0.75f : 1.0f);

        // A folder or file we cannot write only means the next window opens at the old scale.
        const auto file = uiScaleFile();
        (void) file.getParentDirectory().createDirectory();
        (void) file.replaceWithText (percentText (scale));

        apply();
    }

    void ScaledEditor::apply()
    {
        // Moving the content below re-enters through childBoundsChanged; the flag stops that.
        applying = true;

        content->setBounds (0, 0, content->getWidth(), content->getHeight());
        content->setTransform (juce::AffineTransform (scale, 0.0f, 0.0f, 0.0f, scale, (float) topBarHeight));

        const auto text = percentText (scale) + "%";
        if (sizeButton.getButtonText() != text)
        {
            sizeButton.setButtonText (text);
            sizeButton.repaint();
        }

        setBounds (getX(), getY(), juce::roundToInt ((float) content->getWidth() * scale),
                   juce::roundToInt ((float) content->getHeight() * scale) + topBarHeight);
        sizeButton.toFront (false);

        applying = false;
    }

    void ScaledEditor::resized()
    {
        sizeButton.setBounds (getWidth() - 50, 4, 44, 18);
    }

    void ScaledEditor::paint (juce::Graphics& g)
    {
        g.fillAll (kBg);
        g.setColour (kCream.withAlpha ((juce::uint8) 0x0f));
        g.fillRect (0, topBarHeight - 1, getWidth(), 1);
    }

    void ScaledEditor::childBoundsChanged (juce::Component* child)
    {
        if (child == content.get() && ! applying)
            apply();
    }
}
