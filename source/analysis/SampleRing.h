#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Hands a stream of samples (one or two channels) from one thread to another, in order, through
// a few slots set aside once: the writer fills a slot and passes it on whole, so that the
// threads meet once per slot, not once per block. A writer that gets a full ring ahead of its
// reader waits.
class SampleRing
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int slotSize = 16384;
    static constexpr int numSlots = 8;

    explicit SampleRing (int numChannels);

    int channels() const noexcept { return numChannels; }

    // Empties the ring for a new stream; only while no thread uses it.
    void reset();

    // The writer's side: copies `count` samples of each channel in, waiting for room. False once
    // abandoned.
    bool write (const float* const* channelData, int count);
    // No more samples: the reader gets what is left, then the end.
    void close();
    // Either side: stop now; a waiting write or read returns at once.
    void abandon();

    // The reader's side: the next slot's samples, waiting for them; the reader may change them
    // until its next call. A count of 0 at the end of the stream or once abandoned.
    struct Run
    {
        std::array<float*, maxChannels> channels {};
        int count = 0;
    };
    Run read();

private:
    void publish();
    float* slotChannel (std::int64_t slot, int channel) noexcept;

    int numChannels;
    std::vector<float> storage;
    std::vector<int> counts;
    std::mutex lock;
    std::condition_variable changed;
    // Slots passed on and slots given back, counted from the start of the stream.
    std::int64_t published = 0, consumed = 0;
    int filling = 0; // samples in the writer's slot, which the reader never sees until passed on
    bool holding = false, closed = false, abandoned = false;
};
