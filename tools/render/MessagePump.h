#pragma once

// Runs the framework's message loop on this thread for a while, so that timers fire and
// asynchronous updates arrive, in a program that has no event loop of its own.
class MessagePump
{
public:
    static void run (int milliseconds);

    // Delivers the messages waiting now, without waiting for more: what the message thread does
    // between other work, so that a thread asking it for something is not kept waiting.
    static void dispatchPending();
};
