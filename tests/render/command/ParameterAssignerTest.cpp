/*
 * Feeds ID=VALUE texts to a ParameterAssigner and reads the result back from the processor it was
 * built on. Accepted text may still carry a message, which is then a warning; refused text must
 * carry one, as its reason.
 */
#include "plugin/StereoProcessor.h"
#include "render/command/ParameterAssigner.h"

#include <gtest/gtest.h>

TEST (ParameterAssigner, ReadsUnitsAndChoiceNames)
{
    struct Case
    {
        const char* assignment;
        const char* id;
        float value;
        bool warns;
    };
    // A number beyond the range is moved to the nearest end and warned about: x3=1e6 becomes
    // 12000, out=-40 becomes -12. Choices are stored by index and matched in any letter case.
    const Case cases[] = {
        { "w2=150", "w2", 150.0f, false },
        { "out=-3", "out", -3.0f, false },
        { "out=-3dB", "out", -3.0f, false },
        { "x1 = 200 Hz", "x1", 200.0f, false },
        { "rotate=-45deg", "rotate", -45.0f, false },
        { "phase=Minimum", "phase", 1.0f, false },
        { "phase=linear", "phase", 0.0f, false },
        { "mono=On", "mono", 1.0f, false },
        { "w1=250", "w1", 200.0f, true },
        { "x3=1e6", "x3", 12000.0f, true },
        { "out=-40", "out", -12.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        StereoProcessor processor;
        ParameterAssigner assigner (processor);
        const auto outcome = assigner.assign (c.assignment);
        EXPECT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.message.isNotEmpty(), c.warns) << outcome.message;
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.value, 1.0e-3f);
    }
}

TEST (ParameterAssigner, RefusesWhatItCannotRead)
{
    StereoProcessor processor;
    ParameterAssigner assigner (processor);
    for (const char* assignment : { "nope=1", "w2=", "w2=abc", "w2=150 Hz", "w2=inf", "phase=2", "bypass=yes", "out=--3" })
    {
        const auto outcome = assigner.assign (assignment);
        EXPECT_FALSE (outcome.ok) << assignment;
        EXPECT_TRUE (outcome.message.isNotEmpty()) << assignment;
    }
    // The refused w2 texts, all given to the same processor, must leave w2 at its default of 100.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("w2")->load(), 100.0f);
}
