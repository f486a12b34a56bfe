/*
 * Records a signal in a lock-free flag and, when a descriptor was given, wakes its reader with one
 * byte. The flag is never cleared, so a request stays visible however late it is polled.
 */
#include "InterruptSignals.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace
{
    std::atomic<bool> interruptRequested { false };
    std::atomic<int> watcher { -1 };

    // A lock could be held by the very thread the handler interrupted, which would then wait
    // forever.
    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free, "used from a signal handler");

    void requestInterrupt (int)
    {
        const auto savedErrno = errno; // the interrupted code may be about to read it
        interruptRequested.store (true);
        if (const auto fd = watcher.load(); fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }
        errno = savedErrno;
    }
}

void InterruptSignals::install (int wakeFd)
{
    // Stored before the handlers go in, so that the first signal already finds the descriptor.
    watcher.store (wakeFd);
    struct sigaction action
    {};
    action.sa_handler = requestInterrupt;
    sigemptyset (&action.sa_mask);
    action.sa_flags = wakeFd >= 0 ? 0 : static_cast<int> (SA_RESETHAND);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

const std::atomic<bool>& InterruptSignals::requested() { return interruptRequested; }
