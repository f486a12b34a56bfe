/*
 * Replaces the executable's heap functions, operator new and delete, and a set of pthread and
 * semaphore calls, and tallies them per thread. The replacements go through small count functions
 * that add to a thread-local tally only while that thread's auditing flag is set, and then forward
 * to the C library. Opening a Scope zeroes the tally and sets the flag, and closing it clears the
 * flag, so a reading covers only the thread that opened it. Heap calls forward to glibc's __libc_
 * names, while synchronisation calls find the next definition of their own name on first use.
 */
#include "RealtimeAudit.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// The allocator's direct entry points in glibc. Finding malloc through dlsym instead could
// recurse, because dlsym may itself allocate.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-locals in the executable: reading them never allocates.
    thread_local bool auditing = false;
    // Shared by every Scope on the thread: opening a second one inside the first restarts the
    // counts, and closing it ends the audit for both.
    thread_local RealtimeAudit::Counts tally;

    void countAllocation() noexcept
    {
        if (auditing)
            ++tally.allocations;
    }

    void countDeallocation() noexcept
    {
        if (auditing)
            ++tally.deallocations;
    }

    void countLock() noexcept
    {
        if (auditing)
            ++tally.locks;
    }

    // The C library's own entry point for a replaced function, looked up once. No guarded
    // static: its guard could itself lock.
    template <typename Function>
    Function real (std::atomic<void*>& cache, const char* name, const char* version) noexcept
    {
        // Relaxed order is enough: the pointer is the only thing published, and threads that race
        // here look up the same function and store the same address.
        void* f = cache.load (std::memory_order_relaxed);
        if (f == nullptr)
        {
            // Condition variables exist in two ABI versions; the unversioned lookup may find
            // the old one, which does not understand the caller's condition objects.
            f = version != nullptr ? dlvsym (RTLD_NEXT, name, version) : nullptr;
            // Covers calls that ask for no version as well as a C library without the requested
            // one. RTLD_NEXT searches after the executable, so the lookup skips the replacement
            // itself, which would otherwise call itself forever.
            if (f == nullptr)
                f = dlsym (RTLD_NEXT, name);
            cache.store (f, std::memory_order_relaxed);
        }
        return reinterpret_cast<Function> (f);
    }

    // Counts once for memalign, aligned_alloc, posix_memalign and the aligned operator new. It
    // forwards to __libc_memalign because the replaced memalign would count the same request
    // again.
    void* alignedAllocation (size_t alignment, size_t size) noexcept
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }
}

namespace RealtimeAudit
{
    Scope::Scope() noexcept
    {
        // Cleared before the flag goes up, so the audit starts from zero whatever an earlier scope
        // left behind.
        tally = {};
        auditing = true;
    }

    Scope::~Scope() { auditing = false; }

    // Returns a copy, so what the thread does afterwards leaves the caller's numbers alone.
    Counts Scope::counts() const noexcept { return tally; }
}

// ---- heap -------------------------------------------------------------------------------

extern "C"
{
    void* malloc (size_t size) noexcept
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    // Counts as one allocation whether the block grows, shrinks or moves; the release of an old
    // block inside the C library adds no deallocation.
    void* realloc (void* p, size_t size) noexcept
    {
        countAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        // Freeing null does no heap work, so it is left out of the tally.
        if (p != nullptr)
            countDeallocation();
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size) noexcept { return alignedAllocation (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) noexcept { return alignedAllocation (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        *result = alignedAllocation (alignment, size);
        // Failure is reported through the return value. A null result for a size of zero counts as
        // success.
        return *result == nullptr && size != 0 ? ENOMEM : 0;
    }

    void* valloc (size_t size) noexcept
    {
        countAllocation();
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size) noexcept
    {
        countAllocation();
        return __libc_pvalloc (size);
    }
}

// A size of zero becomes one byte, because operator new must not return null. It calls
// __libc_malloc directly, since the replaced malloc would count the request a second time.
void* operator new (size_t size)
{
    countAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new (size_t size, std::align_val_t alignment)
{
    // The count happens inside alignedAllocation, so none is added here.
    if (void* p = alignedAllocation (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Reports failure by returning null, where the ordinary form throws.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedAllocation (static_cast<size_t> (alignment), size == 0 ? 1 : size);
}

// The array forms delegate to the single-object ones, which do the counting, so one new[] adds one
// allocation.
void* operator new[] (size_t size) { return operator new (size); }
void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

// Every form of delete ends in the replaced free, which counts it and ignores null. Plain and
// aligned blocks come from the same C library heap, so the size and alignment arguments are not
// needed.
void operator delete (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }

// ---- synchronisation ----------------------------------------------------------------------

// Each replaced call counts once and forwards to the C library's function of the same name.
#define DAREDO_AUDITED_SYNC_CALL_VERSIONED(name, version, params, args) \
    extern "C" int name params noexcept                                 \
    {                                                                   \
        static std::atomic<void*> cache { nullptr };                    \
        countLock();                                                    \
        return real<int (*) params> (cache, #name, version) args;       \
    }
#define DAREDO_AUDITED_SYNC_CALL(name, params, args) DAREDO_AUDITED_SYNC_CALL_VERSIONED (name, nullptr, params, args)
// Asks for the newer condition variable version by name; real() falls back to the plain name if
// that version is absent.
#define DAREDO_AUDITED_COND_CALL(name, params, args) DAREDO_AUDITED_SYNC_CALL_VERSIONED (name, "GLIBC_2.3.2", params, args)

// The parameter list also serves as the function pointer type, so this line defines a
// pthread_mutex_lock that calls real<int (*) (pthread_mutex_t* m)> (cache, "pthread_mutex_lock",
// nullptr) (m). Unlocking is not replaced, so a lock and unlock pair counts as one. The try forms
// count even when they fail to take the lock.
DAREDO_AUDITED_SYNC_CALL (pthread_mutex_lock, (pthread_mutex_t * m), (m))
DAREDO_AUDITED_SYNC_CALL (pthread_mutex_trylock, (pthread_mutex_t * m), (m))
DAREDO_AUDITED_SYNC_CALL (pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
DAREDO_AUDITED_SYNC_CALL (pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
DAREDO_AUDITED_SYNC_CALL (pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
DAREDO_AUDITED_SYNC_CALL (pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
DAREDO_AUDITED_SYNC_CALL (pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
DAREDO_AUDITED_SYNC_CALL (pthread_spin_lock, (pthread_spinlock_t * l), (l))
DAREDO_AUDITED_SYNC_CALL (pthread_spin_trylock, (pthread_spinlock_t * l), (l))
DAREDO_AUDITED_COND_CALL (pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
DAREDO_AUDITED_COND_CALL (pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
DAREDO_AUDITED_COND_CALL (pthread_cond_signal, (pthread_cond_t * c), (c))
DAREDO_AUDITED_COND_CALL (pthread_cond_broadcast, (pthread_cond_t * c), (c))
DAREDO_AUDITED_SYNC_CALL (sem_wait, (sem_t * s), (s))
DAREDO_AUDITED_SYNC_CALL (sem_trywait, (sem_t * s), (s))
DAREDO_AUDITED_SYNC_CALL (sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
DAREDO_AUDITED_SYNC_CALL (sem_post, (sem_t * s), (s))
