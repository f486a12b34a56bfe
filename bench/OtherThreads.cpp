/*
 * Learns the calling thread's CPU from its affinity mask, then sets the masks of the other threads
 * listed in /proc/self/task.
 */
#include "OtherThreads.h"

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

OtherThreads::OtherThreads()
{
    cpu_set_t mask;
    CPU_ZERO (&mask);
    // Returning here leaves audioCpu at -1, which turns every later move into a no-op.
    if (sched_getaffinity (0, sizeof (mask), &mask) != 0 || CPU_COUNT (&mask) != 1)
        return; // not pinned: nothing to keep apart
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &mask))
            audioCpu = static_cast<int> (cpu);
    onlineCpus = static_cast<int> (std::max (1L, sysconf (_SC_NPROCESSORS_ONLN)));
}

void OtherThreads::place (bool away) const
{
    if (! canMoveAway())
        return;
    cpu_set_t mask;
    CPU_ZERO (&mask);
    // With four CPUs online and the audio on 2, away selects 0, 1 and 3, and back selects 2 alone.
    for (std::size_t cpu = 0; cpu < static_cast<std::size_t> (onlineCpus); ++cpu)
        if ((static_cast<int> (cpu) == audioCpu) != away)
            CPU_SET (cpu, &mask);

    // The caller is skipped, so the audio thread itself has to make this call to keep its place.
    const auto self = static_cast<pid_t> (syscall (SYS_gettid));
    const std::unique_ptr<DIR, int (*) (DIR*)> tasks (opendir ("/proc/self/task"), &closedir);
    if (tasks == nullptr)
        return;
    while (const auto* entry = readdir (tasks.get()))
    {
        // The entries . and .. convert to 0 and fail the test below.
        const auto thread = static_cast<pid_t> (std::atoi (entry->d_name));
        if (thread > 0 && thread != self)
            sched_setaffinity (thread, sizeof (mask), &mask);
    }
}
