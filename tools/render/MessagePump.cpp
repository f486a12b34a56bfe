#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own step of its message loop. The public loops either need modal loops
    // (switched off in this build) or stop message posting for good once they end.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void MessagePump::run (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

void MessagePump::dispatchPending()
{
    // A bound, so that a message that posts another cannot keep the caller here.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
