#pragma once

// What every fuzz target needs before its first input: the framework's message manager (the
// parameter tree and the editor classes use it), and the framework's assertions as findings.
// Also runs the messages the last input left queued.
class FuzzEnvironment
{
public:
    static void ensure();
    static void drainMessages();
};
