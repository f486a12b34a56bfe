/*
 * Worker threads draw item numbers from a shared counter and mark finished items in a table under
 * a mutex, while the calling thread walks that table in order.
 */
#include "JobPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

void JobPool::run (std::size_t count, int workers, const Calls& calls)
{
    std::atomic<std::size_t> next { 0 };
    std::mutex lock;
    std::condition_variable finished;
    std::vector<bool> isDone (count, false);

    auto workOn = [&] (int worker) {
        for (auto item = next++; item < count; item = next++)
        {
            calls.work (item, worker);
            {
                // Neighbouring flags of a vector<bool> share memory, so even writes to different
                // items need the lock.
                const std::lock_guard<std::mutex> guard (lock);
                isDone[item] = true;
            }
            finished.notify_one();
        }
    };

    std::vector<std::thread> threads;
    // No more threads than items, and at least one: 8 workers for 3 items start 3 threads, 0
    // workers start 1.
    const auto numThreads = std::clamp<std::size_t> (static_cast<std::size_t> (std::max (workers, 1)), 1, std::max<std::size_t> (count, 1));
    for (std::size_t w = 0; w < numThreads && count > 0; ++w)
        threads.emplace_back (workOn, static_cast<int> (w));

    for (std::size_t handed = 0; handed < count;)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            finished.wait_for (guard, std::chrono::milliseconds (idleMilliseconds), [&] { return isDone[handed]; });
        }
        for (;;)
        {
            {
                // The lock covers the look at the table only, so a slow done() does not hold up
                // the workers.
                const std::lock_guard<std::mutex> guard (lock);
                if (handed == count || ! isDone[handed])
                    break;
            }
            if (calls.done)
                calls.done (handed);
            ++handed;
        }
        if (calls.idle)
            calls.idle();
    }

    for (auto& thread : threads)
        thread.join();
}
