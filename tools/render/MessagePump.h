#pragma once

// Runs the framework's message loop on this thread for a while, so that timers fire and
// asynchronous updates arrive, in a program that has no event loop of its own.
class MessagePump
{
public:
    static void run (int milliseconds);
};
