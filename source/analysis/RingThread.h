#pragma once

#include "SampleRing.h"

#include <functional>
#include <thread>

// A consumer of a stream of samples on a thread of its own, fed through a SampleRing: the
// thread that adds the samples goes on while the consumer works through them, a few slots
// behind at most.
class RingThread
{
public:
    // Gets each run of samples in order; may change them.
    using Consumer = std::function<void (float* const* channels, int count)>;

    explicit RingThread (int numChannels);
    // Abandons a stream under way.
    ~RingThread();

    void start (Consumer consumer);
    void add (const float* const* channels, int count);
    // Waits until the consumer has had every sample added.
    void finish();

    bool running() const noexcept { return thread.joinable(); }

private:
    void stop();

    SampleRing ring;
    Consumer consume;
    std::thread thread;
};
