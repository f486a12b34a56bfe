#pragma once

#include <atomic>

// Turns Ctrl+C (SIGINT) and SIGTERM into a request that the renderer polls between blocks, so
// that it can stop cleanly, remove its temporary files and exit with 130.
//
// The handlers are installed without SA_RESTART: a system call that is waiting when the signal
// arrives (an open or a read that blocks) fails with EINTR instead of being resumed, so the run
// can end instead of hanging. They reset themselves: a second signal ends the program at once.
class InterruptSignals
{
public:
    static void install();

    static const std::atomic<bool>& requested();
};
