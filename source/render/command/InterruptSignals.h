#pragma once

#include <atomic>

// Turns Ctrl+C (SIGINT) and SIGTERM into a request that the renderer polls between blocks, so
// that it can stop cleanly, remove its temporary files and exit with 130.
//
// The handlers are installed without SA_RESTART: a system call that is waiting when the signal
// arrives (an open or a read that blocks) fails with EINTR instead of being resumed, so the run
// can end instead of hanging. Nothing is polled while the run is stuck elsewhere (a decoder that
// does not return, a wait the system resumes by itself), so a request alone may never be acted
// on: with a `wakeFd`, every signal also writes a byte to it, for a watcher that ends the program
// (InterruptDeadline), and the handlers stay in place. Without one they reset themselves, and a
// second signal ends the program at once.
class InterruptSignals
{
public:
    static void install (int wakeFd = -1);

    static const std::atomic<bool>& requested();
};
