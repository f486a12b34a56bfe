/*
 * Exercises saving a processor's settings to a byte blob and loading them back. The helpers build
 * blobs by hand, correct or deliberately broken, and the tests pass them to setStateInformation
 * and read the parameters afterwards. Parameters are usually moved off their defaults before a
 * load, so that a value that was stored, one that fell back to its default and one that was left
 * alone can be told apart. A blob is either taken, in which case parameters it doesn't mention go
 * to their defaults, or refused as a whole, in which case nothing changes.
 */
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // Builds magic, length, text and a closing zero byte, so a blob is 9 bytes longer than its
    // text. A negative lengthField stands for the text's real length. The default magic, written
    // low byte first, comes out as the characters "VC2!".
    juce::MemoryBlock frame (const std::string& text, juce::int64 lengthField = -1, juce::uint32 magic = 0x21324356)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (static_cast<int> (magic));
        // The parameter is 64 bits wide so that 0xfffffff0 arrives as a positive number and isn't
        // mistaken for the request to use the real length. The cast then stores it as -16, which
        // the negative length case relies on.
        out.writeInt (static_cast<int> (lengthField < 0 ? static_cast<juce::int64> (text.size()) : lengthField));
        out.write (text.data(), text.size());
        out.writeByte (0);
        // The stream may grow the block ahead of what is written, and flushing trims it to the
        // written bytes. Without this the returned size could count bytes that were never written.
        out.flush();
        return blob;
    }

    float value (StereoProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

    // Takes the value in the parameter's own units, such as 150 for w2, and converts it, because
    // setValueNotifyingHost expects the 0 to 1 scale.
    void set (StereoProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Moves every parameter away from its default, so that a refused blob is seen to change nothing.
    void moveAwayFromDefaults (StereoProcessor& p)
    {
        // On the 0 to 1 scale the new value is at least 0.4 from the default: a default of 0.5
        // goes to 0.1, and one of 0 goes to 0.9.
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->setValueNotifyingHost (ranged->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    }

    // Normalised values in the processor's parameter order, so two processors, or one before and
    // after a load, can be compared element by element and exactly.
    std::vector<float> allValues (StereoProcessor& p)
    {
        std::vector<float> result;
        for (auto* parameter : p.getParameters())
            result.push_back (parameter->getValue());
        return result;
    }

    // A space, not a line break, follows the declaration. The save test looks for exactly this
    // text at the start and allows no newline anywhere.
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    // The value is pasted in without escaping, so a case can put character references or invalid
    // bytes straight into the attribute.
    std::string withW1 (const std::string& w1Value)
    {
        return header + "<QVStereo><PARAM id=\"w1\" value=\"" + w1Value + "\"/></QVStereo>";
    }
}

TEST (State, BlobIsTheFramedSingleLineXmlOfEveryParameter)
{
    StereoProcessor p;
    set (p, "w2", 150.0f);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    // The framing alone takes 9 bytes: 4 of magic, 4 of length, 1 closing zero. This has to be an
    // ASSERT, since the reads below index into the block and subtract 9 from its size.
    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes + 8), blob.getSize() - 9);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ (text.rfind (header + "<QVStereo>", 0), 0u) << text;
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Every parameter is written, including the 20 that were left at their defaults.
    EXPECT_EQ (xml->getNumChildElements(), 21);
    for (auto* child : xml->getChildIterator())
        EXPECT_EQ (child->getTagName(), "PARAM");
    EXPECT_EQ (xml->getChildByAttribute ("id", "w2")->getDoubleAttribute ("value"), 150.0);
}

TEST (State, RoundTripsEveryParameterIntoAnotherInstance)
{
    StereoProcessor source;
    moveAwayFromDefaults (source);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    StereoProcessor fresh;
    fresh.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (allValues (fresh), allValues (source));

    // The opposite direction: stored defaults have to overwrite values that were moved. The first
    // half can't show this, as its target was still at its defaults.
    StereoProcessor defaults, target;
    juce::MemoryBlock defaultBlob;
    defaults.getStateInformation (defaultBlob);
    moveAwayFromDefaults (target);
    target.setStateInformation (defaultBlob.getData(), static_cast<int> (defaultBlob.getSize()));
    EXPECT_EQ (allValues (target), allValues (defaults));
}

TEST (State, AcceptedBlobsSetStoredValuesAndDefaultTheRest)
{
    // w1 and x1 hold the values expected after loading, in the parameters' own units. Their
    // defaults are 100 and 120, so a row expecting 100 for w1 says that its number was unusable
    // but the rest of the blob was still accepted.
    struct Case
    {
        const char* what;
        std::string text;
        float w1;
        float x1;
    };
    // Some rows worked out: an x1 of 5000 ends at the upper limit of 400, "+1.5e1" reads as 15,
    // and "&#119;1" with "&#x35;" decodes to id w1 with value 5. Numbers must be wholly valid:
    // "12abc" gives the default, not 12.
    const Case cases[] = {
        { "stored value", withW1 ("150"), 150, 120 },
        { "root in other letter case", header + "<qvstereo><PARAM id=\"w1\" value=\"37\"/></qvstereo>", 37, 120 },
        { "out of range clamps", header + "<QVStereo><PARAM id=\"w1\" value=\"20\"/><PARAM id=\"x1\" value=\"5000\"/></QVStereo>", 20, 400 },
        { "exponent and sign", withW1 ("+1.5e1"), 15, 120 },
        { "unknown ids ignored", header + "<QVStereo><PARAM id=\"zz\" value=\"1\"/><PARAM id=\"w1\" value=\"3\"/></QVStereo>", 3, 120 },
        { "no header, white space, comment", "\n <QVStereo>\n <!-- a preset -->\n <PARAM value='4' id='w1'></PARAM>\n</QVStereo>\n", 4, 120 },
        { "entities in attributes", header + "<QVStereo><PARAM id=\"&#119;1\" value=\"&#x35;\"/></QVStereo>", 5, 120 },
        { "trailing bytes after the root", withW1 ("6") + "<garbage", 6, 120 },
        { "missing value", header + "<QVStereo><PARAM id=\"w1\"/></QVStereo>", 100, 120 },
        { "nan", withW1 ("nan"), 100, 120 },
        { "inf", withW1 ("inf"), 100, 120 },
        { "-inf", withW1 ("-inf"), 100, 120 },
        { "overflow", withW1 ("1e999"), 100, 120 },
        { "garbage number", withW1 ("12abc"), 100, 120 },
        { "empty number", withW1 (""), 100, 120 },
        { "hex number", withW1 ("0x10"), 100, 120 },
        { "empty root", header + "<QVStereo/>", 100, 120 },
        { "non-ASCII attribute name", header + "<QVStereo><PARAM id=\"w1\" valu\xEF\xBB\xBF=\"1\" value=\"8\"/></QVStereo>", 8, 120 },
    };

    for (const auto& c : cases)
    {
        StereoProcessor p;
        moveAwayFromDefaults (p);
        const auto blob = frame (c.text);
        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_FLOAT_EQ (value (p, "w1"), c.w1) << c.what;
        EXPECT_FLOAT_EQ (value (p, "x1"), c.x1) << c.what;
        EXPECT_FLOAT_EQ (value (p, "out"), 0.0f) << c.what << ": a parameter without PARAM takes its default";
        // Catches a nan or infinity that got through to any parameter, not just to the three
        // compared above.
        for (auto* parameter : p.getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << c.what;

        // What was accepted is saved in a form that restores the same values.
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        StereoProcessor restored;
        restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_FLOAT_EQ (value (restored, "w1"), c.w1) << c.what << ", saved and restored";
    }
}

TEST (State, LengthBeyondTheDataIsCutToTheData)
{
    StereoProcessor p;
    // The length field claims a million bytes while the block holds far fewer, so the reader has
    // to stop at the end of the block and still find a complete document.
    const auto complete = frame (withW1 ("42"), 1000000);
    p.setStateInformation (complete.getData(), static_cast<int> (complete.getSize()));
    EXPECT_FLOAT_EQ (value (p, "w1"), 42.0f);

    const auto text = withW1 ("43");
    // Dropping the last 5 characters leaves the closing tag as "</QVSt". The root is never closed,
    // the blob is refused, and w1 keeps the 42 from the load above instead of becoming 43.
    const auto truncated = frame (text.substr (0, text.size() - 5), 1000000);
    p.setStateInformation (truncated.getData(), static_cast<int> (truncated.getSize()));
    EXPECT_FLOAT_EQ (value (p, "w1"), 42.0f);
}

TEST (State, MalformedAndHostileBlobsChangeNothing)
{
    // 200000 elements opened and none closed. A parser that called itself once per level could run
    // out of stack here, so the case asks for a refusal without a crash.
    const std::string deep = header + "<QVStereo>" + [] {
        std::string s;
        for (int i = 0; i < 200000; ++i)
            s += "<a>";
        return s;
    }();

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // Each blob must be refused outright, even where a valid w1 comes before the damage, because a
    // partly applied state would show up in the comparison. The string literal split before "AM"
    // keeps the hex escape from swallowing the A, which is itself a hex digit.
    std::vector<Case> cases = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock ("VC2!\x05\0\0\0", 8) },
        { "wrong magic", frame (withW1 ("1"), -1, 0x21324357) },
        { "zero length", frame (withW1 ("1"), 0) },
        { "negative length", frame (withW1 ("1"), 0xfffffff0) },
        { "not xml", frame ("hello world") },
        { "wrong root", frame (header + "<QVMono><PARAM id=\"w1\" value=\"1\"/></QVMono>") },
        { "unclosed root", frame (header + "<QVStereo><PARAM id=\"w1\" value=\"1\"/>") },
        { "mismatched end tag", frame (header + "<QVStereo><PARAM id=\"w1\" value=\"1\"></PARAMS></QVStereo>") },
        { "unknown entity", frame (withW1 ("&bogus;1")) },
        { "entity without end", frame (withW1 ("&amp 1")) },
        { "reference to zero", frame (withW1 ("&#0;")) },
        { "reference to surrogate", frame (withW1 ("&#xD800;")) },
        { "reference too large", frame (withW1 ("&#99999999999;")) },
        { "empty hex reference", frame (withW1 ("&#x;")) },
        { "invalid utf-8", frame (withW1 ("\xc3\x28")) },
        { "overlong utf-8", frame (withW1 ("\xc0\xaf")) },
        { "utf-8 surrogate", frame (withW1 ("\xed\xa0\x80")) },
        { "truncated utf-8", frame (header + "<QVStereo><PARAM id=\"w1\" value=\"1\"/></QVStereo>\xe2\x82") },
        { "deep nesting", frame (deep) },
        { "unterminated declaration", frame ("<?xml version=\"1.0\"") },
        { "unterminated instruction in root", frame (header + "<QVStereo><?pi ? ? ?<PARAM id=\"w1\" value=\"1\"/></QVStereo>") },
        { "document type with entities", frame ("<!DOCTYPE QVStereo [<!ENTITY a \"aaaa\">]><QVStereo><PARAM id=\"w1\" value=\"1\"/></QVStereo>") },
        { "unquoted attribute", frame (header + "<QVStereo><PARAM id=w1 value=1/></QVStereo>") },
        { "attributes run together", frame (header + "<QVStereo><PARAM id=\"w1\"value=\"1\"/></QVStereo>") },
        { "element name with a character names exclude", frame (header + "<QVStereo><PARAM id=\"w1\" value=\"1\"/><P\xC2\xAD"
                                                                         "AM id=\"x3\"/></QVStereo>") },
        { "attribute name with a character names exclude", frame (header + "<QVStereo><PARAM id=\"w1\" value=\"1\" v\xC2\xAD"
                                                                           "x=\"2\"/></QVStereo>") },
        { "unterminated comment", frame (header + "<QVStereo><!-- <PARAM id=\"w1\" value=\"1\"/></QVStereo>") },
    };

    for (const auto& c : cases)
    {
        StereoProcessor p;
        moveAwayFromDefaults (p);
        const auto before = allValues (p);
        p.setStateInformation (c.blob.getData(), static_cast<int> (c.blob.getSize()));
        EXPECT_EQ (allValues (p), before) << c.what;
    }

    StereoProcessor p;
    moveAwayFromDefaults (p);
    const auto before = allValues (p);
    // The size claims 100 bytes, so only the pointer itself tells that there is nothing to read.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues (p), before) << "null data";
}
