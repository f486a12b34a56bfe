#include "FuzzEnvironment.h"

#include "MessagePump.h"

#include "sanitize/AssertionSuppressions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // In builds that log the framework's assertions, an assertion is a finding like a crash:
    // aborting lets the fuzzer keep the input that tripped it. Those that are the framework's
    // own doing are passed over, as in the tests.
    class AssertionsAbort : public juce::Logger
    {
    public:
        explicit AssertionsAbort (std::initializer_list<const char*> frameworkOwn)
        {
            for (const char* place : assertionsuppressions::places)
                passedOver.add (place);
            for (const char* place : frameworkOwn)
                passedOver.add (place);
        }

    protected:
        void logMessage (const juce::String& message) override
        {
            const juce::String prefix ("JUCE Assertion failure in ");
            if (message.startsWith (prefix) && passedOver.contains (message.substring (prefix.length())))
                return;

            std::cerr << message << std::endl;
            if (message.startsWith (prefix))
                std::abort();
        }

    private:
        juce::StringArray passedOver;
    };
}

void FuzzEnvironment::ensure (std::initializer_list<const char*> frameworkOwn)
{
    static const bool ready = [frameworkOwn] {
        juce::Logger::setCurrentLogger (new AssertionsAbort (frameworkOwn));
        // Kept for the whole run: libFuzzer ends the process with exit().
        new juce::ScopedJuceInitialiser_GUI();
        // The framework's checks at exit would only report that the environment was kept: the
        // findings are what the inputs trip.
        std::atexit ([] { juce::Logger::setCurrentLogger (nullptr); });
        return true;
    }();
    (void) ready;
}

void FuzzEnvironment::drainMessages() { MessagePump::drain (64); }
