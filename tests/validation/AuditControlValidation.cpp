/*
 * Makes a known set of heap, lock and file calls while both audits run, then checks that the
 * counts reach at least that many. Without this, an audit that counted nothing would let the
 * render tests pass.
 */
#include "FileAudit.h"
#include "RealtimeAudit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <semaphore.h>

// The audits that guard the audio callbacks see each kind of call they are meant to catch.
TEST (AuditControl, SeesHeapLockAndFileCalls)
{
    if (! FileAudit::available)
        GTEST_SKIP() << "sanitizer builds intercept these calls themselves";

    RealtimeAudit::Counts counts;
    long fileCalls = 0;
    {
        FileAudit::start();
        RealtimeAudit::Scope audit;

        // Freed only at the end of the enclosing block, after the counts are read: the two
        // allocations here are matched by just one counted deallocation.
        auto kept = std::make_unique<int> (1);
        void* raw = std::malloc (64);
        std::free (raw);
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        sem_t semaphore;
        sem_init (&semaphore, 0, 0);
        sem_post (&semaphore);
        if (FILE* f = std::fopen ("/proc/self/stat", "r"))
        {
            char buffer[16];
            ASSERT_GT (std::fread (buffer, 1, sizeof (buffer), f), 0u);
            std::fclose (f);
        }
        sem_destroy (&semaphore);

        counts = audit.counts();
        fileCalls = FileAudit::stop();
    }
    EXPECT_GE (counts.allocations, 2);
    EXPECT_GE (counts.deallocations, 1);
    EXPECT_GE (counts.locks, 2);
    // One each for fopen, fread and fclose.
    EXPECT_GE (fileCalls, 3);
}
