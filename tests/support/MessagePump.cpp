#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // One step of the framework's message loop. The public loops do not serve a program that
    // runs the loop for a while and then goes on: runDispatchLoopUntil() exists only where modal
    // loops are allowed, which plug-ins (and this build) switch off, and runDispatchLoop() ends
    // only through stopDispatchLoop(), which also refuses every message posted after it, for good.
    // The framework's own plug-in wrappers run their Linux message thread through this step in
    // the same way, declared as here: it has no header of its own.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void MessagePump::run (int milliseconds, const std::function<void()>& between)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (between)
            between();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

void MessagePump::drain (int limit)
{
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
