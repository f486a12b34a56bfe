#pragma once

#include <initializer_list>

// What every fuzz target needs before its first input: the framework's message manager (the
// parameter tree and the editor classes use it), and the framework's assertions as findings.
// Also runs the messages the last input left queued.
class FuzzEnvironment
{
public:
    // `frameworkOwn`: places ("file:line") of framework assertions that this target's inputs trip
    // inside the framework's own parsing of them, passed over like the shared list's. Taken from
    // the first call.
    static void ensure (std::initializer_list<const char*> frameworkOwn = {});
    static void drainMessages();
};
