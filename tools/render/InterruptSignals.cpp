/*
 * Shares one lock-free flag between a signal handler, which does nothing but set it, and the code
 * that reads it through requested().
 */
#include "InterruptSignals.h"

#include <csignal>

namespace
{
    std::atomic<bool> interruptRequested { false };

    static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

    void requestInterrupt (int) { interruptRequested.store (true); }
}

void InterruptSignals::install()
{
    struct sigaction action
    {};
    action.sa_handler = requestInterrupt;
    sigemptyset (&action.sa_mask);
    // The reset applies to each signal number by itself.
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

const std::atomic<bool>& InterruptSignals::requested() { return interruptRequested; }
