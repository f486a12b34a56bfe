#include "InterruptDeadline.h"

#include "InterruptSignals.h"
#include "render/output/PendingFiles.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace
{
    void watch (int wakeFd, int graceMilliseconds)
    {
        char byte = 0;
        while (::read (wakeFd, &byte, 1) != 1)
        {
        }

        // Returns at the deadline, or as soon as a second signal writes its byte.
        pollfd second { wakeFd, POLLIN, 0 };
        ::poll (&second, 1, graceMilliseconds);

        if (PendingFiles::discardAll (STDERR_FILENO) == 0)
        {
            constexpr char line[] = "daredo-render: interrupted\n";
            [[maybe_unused]] const auto written = ::write (STDERR_FILENO, line, sizeof (line) - 1);
        }
        ::_exit (InterruptDeadline::exitStatus);
    }
}

void InterruptDeadline::start (int graceMilliseconds)
{
    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    // The watcher never takes the signals itself: they go to the threads whose waits they
    // should interrupt.
    sigset_t signals, previous;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &signals, &previous);
    std::thread (watch, fds[0], graceMilliseconds).detach();
    pthread_sigmask (SIG_SETMASK, &previous, nullptr);

    InterruptSignals::install (fds[1]);
}
