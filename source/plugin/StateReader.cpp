/*
 * Turns a saved state blob, or bare XML text, into a juce::ValueTree with one level of children
 * under the root. The binary entry point checks the header and cuts out the text; from there both
 * entry points check the whole text as UTF-8 and hand it to a single-use parser that moves one
 * position forward through it. Failure travels up as a false return and comes out as an invalid
 * tree. Names are views into the caller's text, so that buffer must outlive the parse, while the
 * tree itself holds copies.
 */
#include "StateReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Takes any byte from 0x80 up, so a multi-byte character passes as name bytes without being
    // decoded. This leans on parseXml having checked the UTF-8 first.
    bool isNameStart (unsigned char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    }

    bool isNameChar (unsigned char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // The first byte gives the number of continuation bytes and the top bits of the code point,
    // and each continuation byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC, which is accepted. Empty text is valid.
    bool isValidUtf8 (std::string_view text) noexcept
    {
        size_t i = 0;
        while (i < text.size())
        {
            const auto c = static_cast<unsigned char> (text[i]);
            if (c < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            juce::uint32 codePoint = 0;
            // 0xC0 and 0xC1 could only begin a two-byte form of an ASCII character, so the range
            // starts at 0xC2. They and a stray continuation byte end in the final else.
            if (c >= 0xc2 && c <= 0xdf)
            {
                extra = 1;
                codePoint = c & 0x1fu;
            }
            else if (c >= 0xe0 && c <= 0xef)
            {
                extra = 2;
                codePoint = c & 0x0fu;
            }
            else if (c >= 0xf0 && c <= 0xf4)
            {
                extra = 3;
                codePoint = c & 0x07u;
            }
            else
                return false;

            // The last byte of the sequence sits at i + extra, so that index must lie inside the
            // text before the loop reads it: a three-byte lead at index 3 needs a size of at least
            // 6.
            if (i + static_cast<size_t> (extra) >= text.size())
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const auto next = static_cast<unsigned char> (text[i + static_cast<size_t> (k)]);
                if ((next & 0xc0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            // Indexed by the number of continuation bytes: the lowest code point that needs that
            // many. E0 80 80 decodes to 0 where at least 0x800 is required, so it is refused. The
            // other tests drop values past 0x10FFFF, such as F4 90 80 80, and the UTF-16
            // surrogates.
            static constexpr juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
            if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += static_cast<size_t> (extra) + 1;
        }
        return true;
    }

    // One start tag as read. The names point into the document text, while the values are owned
    // strings, because decoded references no longer match the source bytes.
    struct Element
    {
        std::string_view name;
        std::vector<std::pair<std::string_view, std::string>> attributes;
    };

    // A forward-only reader over the document text. Every failure sets `ok` to false and
    // every loop advances or stops, so hostile input costs linear time at most.
    class Parser
    {
    public:
        explicit Parser (std::string_view textToRead) : text (textToRead) {}

        juce::ValueTree readDocument (const juce::Identifier& treeType)
        {
            skipByteOrderMark();
            if (! skipMisc())
                return {};

            Element root;
            bool rootIsEmpty = false;
            if (! readStartTag (root, rootIsEmpty))
                return {};

            if (! toJuceString (root.name).equalsIgnoreCase (treeType.toString()))
                return {};

            // The name was compared without regard to case, but the tree takes the spelling found
            // in the document. Attributes on the root are checked for form and not copied.
            juce::ValueTree tree (juce::Identifier (toJuceString (root.name)));
            if (! rootIsEmpty && ! readContent (root.name, tree))
                return {};

            // Whatever follows the root element is not read, as with a document-element-only parse.
            return tree;
        }

    private:
        // By its length in bytes: the framework's (pointer, count) constructor counts characters,
        // and would run past a name holding any non-ASCII character.
        static juce::String toJuceString (std::string_view s)
        {
            return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size()));
        }

        bool atEnd() const noexcept { return pos >= text.size(); }
        // substr clips at the end of the text, so a prefix longer than what is left compares
        // unequal. pos may equal the size but must not exceed it, or substr would throw.
        bool startsWith (std::string_view s) const noexcept { return text.substr (pos, s.size()) == s; }

        void skipSpace() noexcept
        {
            while (! atEnd() && isSpace (text[pos]))
                ++pos;
        }

        void skipByteOrderMark() noexcept
        {
            if (startsWith ("\xef\xbb\xbf"))
                pos += 3;
        }

        bool skipPast (std::string_view terminator) noexcept
        {
            const auto found = text.find (terminator, pos);
            if (found == std::string_view::npos)
                return false;
            pos = found + terminator.size();
            return true;
        }

        // Comments, processing instructions and white space before the root element.
        bool skipMisc() noexcept
        {
            for (;;)
            {
                skipSpace();
                if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else
                {
                    // Only a start tag may come next. A DOCTYPE is refused here, so a document
                    // cannot declare entities of its own; stray text or the end of the input fails
                    // the first test.
                    return startsWith ("<") && ! startsWith ("<!");
                }
            }
        }

        bool readName (std::string_view& name)
        {
            if (atEnd() || ! isNameStart (static_cast<unsigned char> (text[pos])))
                return false;
            const auto start = pos;
            while (! atEnd() && isNameChar (static_cast<unsigned char> (text[pos])))
                ++pos;
            name = text.substr (start, pos - start);
            // Held to the framework's own rule for XML names, which its writer asserts: a state
            // read with any other name could not be saved again.
            return juce::XmlElement::isValidXmlName (toJuceString (name));
        }

        static void appendUtf8 (std::string& out, juce::uint32 codePoint)
        {
            // The buffer is zeroed and longer than any UTF-8 sequence, so a zero follows the bytes
            // written and append can take it as a C string. Code point 0 would append nothing;
            // readReference refuses it beforehand.
            char buffer[8] = {};
            juce::CharPointer_UTF8 writer (buffer);
            writer.write (static_cast<juce::juce_wchar> (codePoint));
            out.append (buffer);
        }

        // Decodes one character reference or predefined entity at `pos` (which is at '&').
        bool readReference (std::string& out)
        {
            const auto end = text.find (';', pos);
            // The semicolon may be at most 12 bytes from the ampersand. The highest code point in
            // hex, #x10FFFF, puts it at distance 9, which leaves room for two or three leading
            // zeros.
            if (end == std::string_view::npos || end - pos > 12)
                return false;

            const auto body = text.substr (pos + 1, end - pos - 1);
            pos = end + 1;

            if (body == "amp")
            {
                out += '&';
                return true;
            }
            if (body == "lt")
            {
                out += '<';
                return true;
            }
            if (body == "gt")
            {
                out += '>';
                return true;
            }
            if (body == "quot")
            {
                out += '"';
                return true;
            }
            if (body == "apos")
            {
                out += '\'';
                return true;
            }

            if (body.size() < 2 || body[0] != '#')
                return false;

            // Only a small x marks hexadecimal: #X41 would leave X41 as decimal digits, which
            // from_chars refuses. #x41 and #65 both give 65, the letter A.
            const bool hex = body[1] == 'x';
            const auto digits = body.substr (hex ? 2 : 1);
            if (digits.empty())
                return false;

            juce::uint32 codePoint = 0;
            const auto parsed = std::from_chars (digits.data(), digits.data() + digits.size(), codePoint, hex ? 16 : 10);
            // from_chars stops without an error at the first character it cannot use, so the end
            // pointer is compared too; otherwise 12z would pass as 12. A number too large for 32
            // bits shows in the error code.
            if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
                return false;
            // The limits of isValidUtf8 again, plus zero, so that a reference cannot bring in a
            // character the raw text may not hold.
            if (codePoint == 0 || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            appendUtf8 (out, codePoint);
            return true;
        }

        // Appends the decoded text to value, which the caller passes in empty. Either quote mark
        // may open the value and the same one must close it, so the other kind can stand inside.
        bool readAttributeValue (std::string& value)
        {
            if (atEnd() || (text[pos] != '"' && text[pos] != '\''))
                return false;
            const char quote = text[pos++];

            while (! atEnd() && text[pos] != quote)
            {
                if (text[pos] == '&')
                {
                    if (! readReference (value))
                        return false;
                }
                else
                {
                    value += text[pos++];
                }
            }

            if (atEnd())
                return false;
            ++pos;
            return true;
        }

        // At '<' of a start tag: reads the name and attributes up to '>' or '/>'.
        bool readStartTag (Element& element, bool& isEmpty)
        {
            // Steps over the '<' without testing it: skipMisc and readContent have already found
            // it there.
            ++pos;
            if (! readName (element.name))
                return false;

            for (;;)
            {
                // Kept so that the test below can tell whether white space was skipped. In
                // b="1"c="2" the second attribute is refused, while a tag that closes straight
                // after its name has returned before the test.
                const auto before = pos;
                skipSpace();
                if (atEnd())
                    return false;

                if (startsWith ("/>"))
                {
                    pos += 2;
                    isEmpty = true;
                    return true;
                }
                if (text[pos] == '>')
                {
                    ++pos;
                    isEmpty = false;
                    return true;
                }

                if (pos == before)
                    return false; // attributes must be separated by white space

                std::string_view attributeName;
                if (! readName (attributeName))
                    return false;
                skipSpace();
                if (atEnd() || text[pos] != '=')
                    return false;
                ++pos;
                skipSpace();

                std::string value;
                if (! readAttributeValue (value))
                    return false;
                element.attributes.emplace_back (attributeName, std::move (value));
            }
        }

        bool readEndTag (std::string_view expectedName)
        {
            // pos is at the two-byte closing mark. The name must match the innermost open element
            // byte for byte, unlike the root's type check, which ignores case.
            pos += 2;
            std::string_view name;
            if (! readName (name) || name != expectedName)
                return false;
            skipSpace();
            if (atEnd() || text[pos] != '>')
                return false;
            ++pos;
            return true;
        }

        bool skipCharacterData()
        {
            // Text between tags is dropped, yet its references must be well formed, so a bare
            // ampersand fails the document. Reaching the end of the text returns true; readContent
            // tests for that itself.
            std::string discarded;
            while (! atEnd() && text[pos] != '<')
            {
                if (text[pos] == '&')
                {
                    discarded.clear();
                    if (! readReference (discarded))
                        return false;
                }
                else
                {
                    ++pos;
                }
            }
            return true;
        }

        // Stores the "value" attribute as a double and any other as text, so an attribute holding
        // 12 under another name stays a string. A repeated attribute overwrites the one before it,
        // and an element without attributes still gives a child.
        void addChild (juce::ValueTree& parent, const Element& element)
        {
            static const juce::Identifier valueProperty { "value" };

            juce::ValueTree child (juce::Identifier (toJuceString (element.name)));
            for (const auto& [name, value] : element.attributes)
            {
                const juce::Identifier property (toJuceString (name));
                if (property == valueProperty)
                {
                    double number = 0.0;
                    if (StateReader::parseFiniteDecimal (value, number))
                        child.setProperty (property, number, nullptr);
                }
                else
                {
                    child.setProperty (property, juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())), nullptr);
                }
            }
            parent.appendChild (child, nullptr);
        }

        // Reads the root's content up to its end tag. Children of the root become children of
        // the tree; anything nested deeper is checked for form and otherwise ignored.
        bool readContent (std::string_view rootName, juce::ValueTree& tree)
        {
            // The elements still open, the root at the bottom. The loop ends when the root's own
            // end tag pops the last entry; running out of text before that is a failure.
            std::vector<std::string_view> open { rootName };

            while (! open.empty())
            {
                if (! skipCharacterData() || atEnd())
                    return false;

                // Longer marks are tested before the shorter ones they begin with: comments and
                // CDATA must come before the bare declaration mark, which refuses whatever is
                // left, and the start tag comes last.
                if (startsWith ("</"))
                {
                    if (! readEndTag (open.back()))
                        return false;
                    open.pop_back();
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("<!"))
                {
                    return false;
                }
                else
                {
                    Element element;
                    bool isEmpty = false;
                    if (! readStartTag (element, isEmpty))
                        return false;

                    // Size 1 means that only the root is open, so this element is its direct
                    // child. Its attributes are complete already, so it can be added before its
                    // end tag is seen.
                    if (open.size() == 1)
                        addChild (tree, element);

                    if (! isEmpty)
                    {
                        // The root counts as one, so with a maxDepth of 32 the stack holds at most
                        // 32 names. An empty element is not pushed and may still stand inside the
                        // 32nd.
                        if (static_cast<int> (open.size()) >= StateReader::maxDepth)
                            return false;
                        open.push_back (element.name);
                    }
                }
            }
            return true;
        }

        std::string_view text;
        size_t pos = 0;
    };
}

juce::ValueTree StateReader::read (const void* data, int sizeInBytes, const juce::Identifier& treeType)
{
    // The header takes eight bytes and at least one byte of text must follow. Zero and negative
    // sizes fail the same test.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // Read as signed, so a length with its top bit set turns negative and is refused.
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return {};

    // The stored length is capped by what the buffer holds: a blob of 100 bytes that claims 500 is
    // read as 92.
    const auto available = static_cast<size_t> (juce::jmin (length, sizeInBytes - 8));
    std::string_view text (bytes + 8, available);

    // The text ends at its terminating zero byte, as a C string would.
    if (const auto zero = text.find ('\0'); zero != std::string_view::npos)
        text = text.substr (0, zero);

    return parseXml (text, treeType);
}

juce::ValueTree StateReader::parseXml (std::string_view text, const juce::Identifier& treeType)
{
    // One check covers the whole text. The parser cuts names and values only next to ASCII bytes,
    // so each piece it hands to fromUTF8 is valid UTF-8 as well.
    if (! isValidUtf8 (text))
        return {};
    return Parser (text).readDocument (treeType);
}

// The grammar is checked by hand because from_chars would also take inf and nan, and would stop at
// trailing text without failing. With spaces around it, +1.5e2 gives 150; "5." and ".5" pass, "."
// and "1e" fail. result is written only on success.
bool StateReader::parseFiniteDecimal (std::string_view text, double& result)
{
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);

    size_t i = 0;
    auto digitsAt = [&] {
        const auto start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const auto integerDigits = digitsAt();
    size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        fractionDigits = digitsAt();
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digitsAt() == 0)
            return false;
    }
    if (i != text.size())
        return false;

    // from_chars takes no leading '+'.
    auto number = text;
    // front() needs a non-empty view, which the digit count above has ensured.
    if (number.front() == '+')
        number.remove_prefix (1);

    double value = 0.0;
    const auto parsed = std::from_chars (number.data(), number.data() + number.size(), value);
    // 1e999 passes the grammar but does not fit a double, which shows in the error code.
    if (parsed.ec != std::errc() || ! std::isfinite (value))
        return false;

    result = value;
    return true;
}
