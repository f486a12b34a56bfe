#include "ScaledEditor.h"

#include "Palette.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

        // Up to `capacity` bytes from the start of `file`, or none unless it is a regular file or a
        // link to one. A pipe in its place would block the open until a writer came, and a device
        // or socket may block or never end, so they are not even opened.
        size_t readRegularFilePrefix (const juce::File& file, char* buffer, size_t capacity)
        {
            const auto path = file.getFullPathName();
            struct stat info = {};
            if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
                return 0;

            // Something else may take the file's place between the look above and the open:
            // O_NONBLOCK keeps a pipe from blocking the open, and the open file is looked at again.
            const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                return 0;

            size_t total = 0;
            if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
            {
                while (total < capacity)
                {
                    const auto n = ::read (fd, buffer + total, capacity - total);
                    if (n > 0)
                        total += static_cast<size_t> (n);
                    else if (n == 0 || errno != EINTR)
                        break;
                }
            }

            ::close (fd);
            return total;
        }
    }

    namespace
    {
        juce::File& scaleFileElsewhere()
        {
            static juce::File file;
            return file;
        }
    }

    juce::File defaultUiScaleFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Application Support")
            .getChildFile ("Quorvane Audio")
            .getChildFile ("window-size.txt");
    }

    juce::File uiScaleFile()
    {
        const auto& elsewhere = scaleFileElsewhere();
        return elsewhere == juce::File() ? defaultUiScaleFile() : elsewhere;
    }

    void setUiScaleFile (const juce::File& file) { scaleFileElsewhere() = file; }

    float readUiScale (const juce::File& file)
    {
        // The file lies in a folder anybody can write to: read only a bounded prefix, and
        // treat whatever is there as text that may or may not hold a number.
        char prefix[scaleFilePrefixBytes];
        const int percent = leadingInteger (prefix, readRegularFilePrefix (file, prefix, sizeof (prefix)));

        if (percent == 85)
            return 0.85f;
        if (percent == 75)
            return 0.75f;
        return 1.0f;
    }

    void writeUiScale (const juce::File& file, float scale)
    {
        // Renaming over a folder fails only after the framework has retried for half a second,
        // which would stall the window on every click.
        if (file.isDirectory())
            return;

        // The text goes to a hidden file beside it that is then renamed into place, so whatever
        // else stands there (a pipe, a link) is replaced: never opened, never written through.
        // A folder or file we cannot write only means the next window opens at the old scale.
        (void) file.getParentDirectory().createDirectory();
        (void) file.replaceWithText (percentText (scale));
    }

    ScaledEditor::ScaledEditor (juce::AudioProcessor& owner, juce::Component* contentToOwn)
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
        writeUiScale (uiScaleFile(), scale);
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
