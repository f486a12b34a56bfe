#pragma once

#include <cstddef>
#include <functional>

// Works through a list with a few threads at once and hands the results back on the calling
// thread, in the list's order: whatever order the work finishes in, what is shown of it reads
// the same.
class JobPool
{
public:
    struct Calls
    {
        // Does item `item` on a worker thread; `worker` (0 to workers - 1) is the thread's own,
        // for whatever each thread keeps (a processor instance).
        std::function<void (std::size_t item, int worker)> work;
        // On the calling thread, once for each item, in order: as soon as the item and every item
        // before it are done.
        std::function<void (std::size_t item)> done;
        // On the calling thread, every `idleMilliseconds` or so while it waits.
        std::function<void()> idle;
    };

    static constexpr int idleMilliseconds = 20;

    // Returns once every item is done and handed back.
    static void run (std::size_t count, int workers, const Calls& calls);
};
