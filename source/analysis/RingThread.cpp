/*
 * Runs a consumer on a thread of its own over a SampleRing. The ring is abandoned or closed before
 * each join, since a thread waiting in read() would otherwise hold the join up for good.
 */
#include "RingThread.h"

RingThread::RingThread (int numChannels) : ring (numChannels) {}

RingThread::~RingThread()
{
    ring.abandon();
    stop();
}

void RingThread::start (Consumer consumer)
{
    ring.abandon();
    stop();
    // Also clears the abandoned flag, which would end the new thread's first read at once.
    ring.reset();
    consume = std::move (consumer);
    thread = std::thread ([this] {
        for (auto run = ring.read(); run.count > 0; run = ring.read())
            consume (run.channels.data(), run.count);
    });
}

void RingThread::add (const float* const* channels, int count)
{
    if (running() && count > 0)
        ring.write (channels, count);
}

void RingThread::finish()
{
    if (! running())
        return;
    ring.close();
    stop();
}

void RingThread::stop()
{
    if (thread.joinable())
        thread.join();
}
