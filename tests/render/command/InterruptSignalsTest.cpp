#include "render/command/InterruptSignals.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// Opening a pipe that nobody writes to waits for ever. Ctrl+C must end that wait, not resume it.
TEST (InterruptSignals, SignalEndsABlockedCallAndIsRecorded)
{
    const auto folder = juce::File::createTempFile ("daredo-signal-test");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("pipe").getFullPathName().toStdString();
    ASSERT_EQ (mkfifo (fifo.c_str(), 0600), 0);

    InterruptSignals::install();
    ASSERT_FALSE (InterruptSignals::requested().load());

    std::promise<pthread_t> started;
    auto blockedOpen = std::async (std::launch::async,
                                   [&] {
                                       started.set_value (pthread_self());
                                       const auto fd = ::open (fifo.c_str(), O_RDONLY);
                                       const auto error = errno;
                                       if (fd >= 0)
                                           ::close (fd);
                                       return fd >= 0 ? 0 : error;
                                   });
    const auto thread = started.get_future().get();
    juce::Thread::sleep (200); // time to reach the open and block in it
    pthread_kill (thread, SIGINT);

    if (blockedOpen.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        // The open was resumed after the handler: release it so that the test can end.
        const auto writer = ::open (fifo.c_str(), O_WRONLY | O_NONBLOCK);
        blockedOpen.wait();
        ::close (writer);
        ADD_FAILURE() << "the blocked open went on waiting after the signal";
    }
    else
    {
        EXPECT_EQ (blockedOpen.get(), EINTR);
    }
    EXPECT_TRUE (InterruptSignals::requested().load());

    folder.deleteRecursively();
}
