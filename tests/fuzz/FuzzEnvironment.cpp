#include "FuzzEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // In builds that log the framework's assertions, an assertion is a finding like a crash:
    // aborting lets the fuzzer keep the input that tripped it.
    class AssertionsAbort : public juce::Logger
    {
    protected:
        void logMessage (const juce::String& message) override
        {
            std::cerr << message << std::endl;
            if (message.startsWith ("JUCE Assertion failure"))
                std::abort();
        }
    };
}

void FuzzEnvironment::ensure()
{
    static const bool ready = [] {
        juce::Logger::setCurrentLogger (new AssertionsAbort());
        // Kept for the whole run: libFuzzer ends the process with exit().
        new juce::ScopedJuceInitialiser_GUI();
        // The framework's checks at exit would only report that the environment was kept: the
        // findings are what the inputs trip.
        std::atexit ([] { juce::Logger::setCurrentLogger (nullptr); });
        return true;
    }();
    (void) ready;
}

void FuzzEnvironment::drainMessages()
{
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
