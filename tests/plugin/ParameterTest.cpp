/*
 * Pins down the parameter list a host sees: order, ids, ranges, defaults, labels, skews and texts.
 * The expected table is compared by index with a freshly built processor, so inserting or moving a
 * parameter fails as surely as changing one. The other tests look parameters up by id and convert
 * between plain and normalised values, because hosts work in 0 to 1 while the expectations are in
 * plain units.
 */
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct Expected
    {
        const char* id;
        const char* name;
        float start, end, step, defaultValue;
        const char* label;
        bool isChoice;
    };

    // Row order is part of the expectation, as the first test matches row i to the processor's
    // parameter i. Choices appear as a range of 0 to 1 in steps of 1 with no label, so the same
    // range checks cover them too.
    const Expected table[] = {
        { "bypass", "Bypass", 0, 1, 1, 0, "", true },
        { "w1", "Low", 0, 200, 1, 100, "%", false },
        { "w2", "Low Mid", 0, 200, 1, 100, "%", false },
        { "w3", "High Mid", 0, 200, 1, 100, "%", false },
        { "w4", "High", 0, 200, 1, 100, "%", false },
        { "x1", "Cross 1", 40, 400, 1, 120, "Hz", false },
        { "x2", "Cross 2", 300, 3000, 1, 1000, "Hz", false },
        { "x3", "Cross 3", 2000, 12000, 1, 6000, "Hz", false },
        { "stereoize", "Stereoize", 0, 100, 1, 0, "%", false },
        { "rotate", "Rotate", -45, 45, 1, 0, "deg", false },
        { "mix1", "Low Mix", 0, 100, 1, 100, "%", false },
        { "mix2", "Low Mid Mix", 0, 100, 1, 100, "%", false },
        { "mix3", "High Mid Mix", 0, 100, 1, 100, "%", false },
        { "mix4", "High Mix", 0, 100, 1, 100, "%", false },
        { "byp1", "Low Bypass", 0, 1, 1, 0, "", true },
        { "byp2", "Low Mid Bypass", 0, 1, 1, 0, "", true },
        { "byp3", "High Mid Bypass", 0, 1, 1, 0, "", true },
        { "byp4", "High Bypass", 0, 1, 1, 0, "", true },
        { "out", "Output", -12, 12, 0.1f, 0, "dB", false },
        { "phase", "Phase", 0, 1, 1, 0, "", true },
        { "mono", "Mono Check", 0, 1, 1, 0, "", true },
    };

    juce::RangedAudioParameter& parameter (StereoProcessor& p, const char* id)
    {
        auto* result = p.apvts.getParameter (id);
        // Throwing names the missing id and ends just that test, where a null reference would be
        // undefined behaviour.
        if (result == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *result;
    }
}

TEST (Parameters, AreListedInTheirFixedOrderWithRangesDefaultsAndLabels)
{
    StereoProcessor p;
    const auto& list = p.getParameters();
    // Has to be an ASSERT: the loop below runs over the processor's list and indexes the table
    // with it, so a longer list would read past the table's end.
    ASSERT_EQ (list.size(), 21);

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& e = table[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (100), e.name);
        EXPECT_EQ (ranged->getLabel(), e.label);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr, e.isChoice);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.step);
        EXPECT_FALSE (range.symmetricSkew);
        // getDefaultValue is normalised, so it is converted back before the comparison. The tree's
        // raw value on the next line is already plain: 120 for x1, not a fraction.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (e.id)->load(), e.defaultValue);
        EXPECT_TRUE (ranged->isAutomatable());
    }
}

TEST (Parameters, ChoicesAreOffOnExceptPhase)
{
    StereoProcessor p;
    for (auto id : { "bypass", "byp1", "byp2", "byp3", "byp4", "mono" })
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (p, id)).choices, (juce::StringArray { "Off", "On" })) << id;
    // The order gives the values their meaning: 0 is Linear and 1 is Minimum. The reference cast
    // throws if the parameter is not a choice.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (p, "phase")).choices, (juce::StringArray { "Linear", "Minimum" }));
}

TEST (Parameters, CrossoverSkewsPutTheGeometricMeanAtMidTravel)
{
    StereoProcessor p;
    struct Case
    {
        const char* id;
        float centre;
    };
    // The centre is the square root of start times end: for x1, sqrt (40 * 400) = 126.49; for x2,
    // sqrt (300 * 3000) = 948.68. The range's own conversion does not snap to the interval, so the
    // fraction survives here.
    for (auto c : { Case { "x1", 126.49f }, Case { "x2", 948.68f }, Case { "x3", 4898.98f } })
        EXPECT_NEAR (parameter (p, c.id).getNormalisableRange().convertFrom0to1 (0.5f), c.centre, 0.05f) << c.id;

    // Stepped values, as a host sees them at mid-travel.
    EXPECT_FLOAT_EQ (parameter (p, "x1").convertFrom0to1 (0.5f), 126.0f);
    // The parameter's conversion also snaps to the 1 Hz step, which takes 4898.98 to 4899 and,
    // above, 126.49 to 126.
    EXPECT_FLOAT_EQ (parameter (p, "x3").convertFrom0to1 (0.5f), 4899.0f);
}

TEST (Parameters, ShowTheirValuesAsHostsExpect)
{
    StereoProcessor p;
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { "out", -6.0f, "-6.0" },
        { "out", 2.35f, "2.4" },
        { "rotate", 12.0f, "12" },
        { "rotate", -45.0f, "-45" },
        { "w2", 150.0f, "150" },
        { "x1", 120.0f, "120" },
        { "phase", 1.0f, "Minimum" },
        { "phase", 0.0f, "Linear" },
        { "mono", 1.0f, "On" },
        { "byp3", 0.0f, "Off" },
    };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        // getText takes a normalised value, so each case passes through the range first. The value
        // 2.35 lies between two 0.1 steps and has to show as 2.4.
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.value), 100), c.text) << c.id;
    }

    auto& out = parameter (p, "out");
    EXPECT_FLOAT_EQ (out.convertFrom0to1 (out.getValueForText ("-3.3")), -3.3f);
    // 1.04 lies between the steps 1.0 and 1.1 and snaps to the nearer one.
    EXPECT_FLOAT_EQ (out.convertFrom0to1 (out.convertTo0to1 (1.04f)), 1.0f) << "output moves in 0.1 dB steps";
}
