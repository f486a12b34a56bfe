// The test main of the programs that use JUCE: a message manager for components and timers, and
// the framework's assertions turned into test failures.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestRun.h"
#include "sanitize/AssertionSuppressions.h"

#include <cstdlib>
#include <iostream>

namespace
{
    // Components, timers and the parameter tree need a message manager.
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { gui.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    // The framework reports misuse through its assertions. In builds that log them (the
    // sanitizer build), an assertion fails the test that tripped it, with the call stack
    // that led there, unless it is one of the framework's own; any other message the framework
    // logs is passed on.
    class AssertionsFailTests : public juce::Logger
    {
    protected:
        void logMessage (const juce::String& message) override
        {
            const juce::String prefix ("JUCE Assertion failure in ");
            if (! message.startsWith (prefix))
            {
                std::cerr << message << std::endl;
                return;
            }

            const auto place = message.substring (prefix.length());
            for (const char* suppressed : assertionsuppressions::places)
                if (place == suppressed)
                    return;

            ADD_FAILURE() << message << "\n"
                          << juce::SystemStats::getStackBacktrace();
        }
    };
}

int main (int argc, char** argv)
{
    const auto home = TestRun::isolateHome();
    if (std::getenv ("JUCE_FONT_PATH") == nullptr)
        setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    AssertionsFailTests assertions;
    juce::Logger::setCurrentLogger (&assertions);
    const int result = TestRun::result (RUN_ALL_TESTS());
    juce::Logger::setCurrentLogger (nullptr);
    TestRun::removeHome (home);
    return result;
}
