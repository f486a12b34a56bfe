/*
 * Counts heap calls and locks made on the calling thread while audio is processed, and requires
 * none except the locks taken when a changed latency is reported. The first test checks the
 * counter itself, since a count of zero means nothing if the audit misses events. The second
 * measures what one latency report costs, then runs blocks in both phase modes with moving
 * controls and compares the block after each switch with that cost.
 */
#include "RealtimeAudit.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
    // A host-like listener, so that a latency change really walks the listener list.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // Writes to a volatile pointer must happen, which keeps the compiler from dropping the
    // allocations whose addresses go through it.
    void* volatile sink = nullptr;
}

TEST (RealtimeSafety, TheAuditCountsAllocationsAndLocksOnItsOwnThreadOnly)
{
    RealtimeAudit::Counts inside;
    {
        RealtimeAudit::Scope audit;
        auto block = std::make_unique<std::vector<float>> (1000);
        sink = block.get();
        sink = std::malloc (16);
        std::free (sink);
        std::mutex m;
        {
            const std::lock_guard<std::mutex> lock (m);
        }
        juce::CriticalSection section;
        {
            const juce::ScopedLock lock (section);
        }
        // Read while block is still alive, so the one certain deallocation is the free above. The
        // three allocations are the vector object, its 1000 floats and the malloc; the two locks
        // are the std::mutex and the CriticalSection.
        inside = audit.counts();
    }
    EXPECT_GE (inside.allocations, 3);
    EXPECT_GE (inside.deallocations, 1);
    EXPECT_GE (inside.locks, 2);

    std::atomic<bool> go { false };
    // Started before the audit opens, because creating a thread may allocate on this one. It spins
    // until go is set, so its own heap calls fall inside the audited stretch.
    std::thread other ([&go] {
        while (! go.load())
            std::this_thread::yield();
        sink = new std::vector<float> (100);
        delete static_cast<std::vector<float>*> (sink);
    });
    RealtimeAudit::Counts elsewhere;
    {
        RealtimeAudit::Scope audit;
        go = true;
        other.join(); // may lock on this thread; the other thread's heap calls must not count
        elsewhere = audit.counts();
    }
    EXPECT_EQ (elsewhere.allocations, 0);
}

TEST (RealtimeSafety, ProcessingNeitherAllocatesNorLocksExceptToReportLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        TestProcessor p (rate, {}, 1024);
        HostListener host;
        p.processor.addListener (&host);

        long latencyReportLocks = 0;
        {
            const int latency = p.processor.getLatencySamples();
            {
                RealtimeAudit::Scope audit;
                // The value has to differ from the current latency, or no change would be reported
                // and no lock counted. The old latency is put back outside the audit.
                p.processor.setLatencySamples (latency + 1);
                latencyReportLocks = audit.counts().locks;
            }
            p.processor.setLatencySamples (latency);
        }
        ASSERT_GT (latencyReportLocks, 0) << "the comparison below must have teeth";

        auto input = Signals::noise (1024, 51);
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        // How many 1024-sample blocks fill one block of the linear-phase splitter. Running three
        // times as many takes the linear path through whole splitter blocks, not just the filling
        // of the first.
        const int blocksPerLinearBlock = StereoImager::blockLengthForRate (rate) / 1024;

        // Runs blocks while the controls move between them, as a user and the editor would.
        auto runBlocks = [&] (int count, const char* what) {
            for (int i = 0; i < count; ++i)
            {
                p.set ("x1", i % 2 == 0 ? 120.0f : 200.0f);
                p.set ("x3", i % 3 == 0 ? 6000.0f : 9000.0f);
                p.set ("w2", float (i % 200));
                p.processor.soloBand = i % 5 - 1;
                p.processor.focusBand = i % 4 - 1;
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, input.data(), 1024);

                // Opened only after the controls have moved and the input is copied, so that
                // whatever those steps allocate or lock is not charged to processing.
                RealtimeAudit::Scope audit;
                // Now and then the host's own bypass, which keeps the chain running.
                if (i % 4 == 3)
                    p.processor.processBlockBypassed (buffer, midi);
                else
                    p.processor.processBlock (buffer, midi);
                // Taken before the assertion, whose message may allocate while the scope is still
                // open.
                const auto counts = audit.counts();
                ASSERT_EQ (counts.total(), 0) << what << ", block " << i << ": " << counts.allocations << " allocations, "
                                              << counts.deallocations << " deallocations, " << counts.locks << " locks";
            }
        };
        auto switchPhase = [&] (float phase) {
            p.set ("phase", phase);
            RealtimeAudit::Scope audit;
            p.processor.processBlock (buffer, midi);
            const auto counts = audit.counts();
            EXPECT_EQ (counts.allocations + counts.deallocations, 0);
            // Equality, not an upper bound: the switch must report the new latency, and do so
            // exactly once. The block is processed here and not in runBlocks, which tolerates no
            // locks.
            EXPECT_EQ (counts.locks, latencyReportLocks) << "only the latency report locks";
        };

        runBlocks (3 * blocksPerLinearBlock, "linear");
        switchPhase (1.0f);
        runBlocks (8, "minimum phase");
        switchPhase (0.0f);
        runBlocks (3 * blocksPerLinearBlock, "linear after a switch");

        // The listener is declared after the processor and so is destroyed first; removing it
        // keeps the processor from holding a dangling pointer.
        p.processor.removeListener (&host);
    }
}
