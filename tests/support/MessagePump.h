#pragma once

#include <functional>

// Runs the framework's message loop on this thread, so that timers fire and asynchronous updates
// arrive, in a program that has no event loop of its own: a test, a fuzz target.
class MessagePump
{
public:
    // For a while, calling `between` (when given) between one message and the next.
    static void run (int milliseconds, const std::function<void()>& between = {});

    // The messages already waiting, at most `limit` of them, without waiting for more.
    static void drain (int limit);
};
