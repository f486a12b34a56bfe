#include "FuzzEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void FuzzEnvironment::ensure()
{
    static const bool ready = [] {
        char pattern[] = "/tmp/daredo-fuzz-home-XXXXXX";
        if (const char* folder = mkdtemp (pattern))
            setenv ("HOME", folder, 1);
        // Kept for the whole run: libFuzzer ends the process with exit().
        new juce::ScopedJuceInitialiser_GUI();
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
