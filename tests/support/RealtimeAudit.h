#pragma once

// Counts the heap and synchronisation calls made by the current thread while an audit is
// open. The program's malloc family, operator new/delete and the pthread locking calls are
// replaced in the test executable; they count only on a thread with an open audit and
// otherwise just forward to the C library.
namespace RealtimeAudit
{
    struct Counts
    {
        long allocations = 0;   // malloc, calloc, realloc, memalign family, operator new
        long deallocations = 0; // free, operator delete
        long locks = 0;         // mutex, rwlock and spin locks, condition waits and signals, semaphores

        long total() const noexcept { return allocations + deallocations + locks; }
    };

    // Opens an audit on the constructing thread; the counts cover the scope's lifetime.
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

        Counts counts() const noexcept;
    };
}
