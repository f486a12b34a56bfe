/*
 * Moves samples through a fixed set of slots guarded by one mutex and one condition variable.
 * write() fills the slot at `published` outside the lock and publish() passes it on; read() lends
 * out the slot at `consumed` and gives it back at its next call.
 */
#include "SampleRing.h"

#include <algorithm>
#include <cstring>

SampleRing::SampleRing (int channelCount) : numChannels (std::clamp (channelCount, 1, maxChannels)),
                                            storage (static_cast<size_t> (numSlots * numChannels * slotSize)),
                                            counts (numSlots)
{
}

void SampleRing::reset()
{
    published = consumed = 0;
    filling = 0;
    holding = closed = abandoned = false;
}

float* SampleRing::slotChannel (std::int64_t slot, int channel) noexcept
{
    // Slot 9 of a two-channel ring reuses slot 1, so its second channel is at index 1 * 2 + 1 = 3,
    // or sample 49152.
    const auto index = static_cast<size_t> (slot % numSlots) * static_cast<size_t> (numChannels) + static_cast<size_t> (channel);
    return storage.data() + index * slotSize;
}

bool SampleRing::write (const float* const* channelData, int count)
{
    for (int done = 0; done < count;)
    {
        // Room is needed only when a slot is begun; one partly filled is already the writer's. An
        // abandoned ring is therefore noticed here, at the start of a slot.
        if (filling == 0)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [this] { return abandoned || published - consumed < numSlots; });
            if (abandoned)
                return false;
        }
        // The slot being filled is the writer's alone: the reader sees only slots passed on.
        const int n = std::min (count - done, slotSize - filling);
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (slotChannel (published, c) + filling, channelData[c] + done, static_cast<size_t> (n) * sizeof (float));
        filling += n;
        done += n;
        if (filling == slotSize)
            publish();
    }
    return true;
}

void SampleRing::publish()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        counts[static_cast<size_t> (published % numSlots)] = filling;
        ++published;
    }
    filling = 0;
    changed.notify_all();
}

void SampleRing::close()
{
    // The last slot may go out short, with its own count. An empty one is held back, as a count of
    // 0 would tell the reader that the stream has ended.
    if (filling > 0)
        publish();
    {
        const std::lock_guard<std::mutex> guard (lock);
        closed = true;
    }
    changed.notify_all();
}

void SampleRing::abandon()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        abandoned = true;
    }
    changed.notify_all();
}

SampleRing::Run SampleRing::read()
{
    std::unique_lock<std::mutex> guard (lock);
    if (holding)
    {
        holding = false;
        ++consumed;
        changed.notify_all();
    }
    changed.wait (guard, [this] { return abandoned || closed || consumed < published; });
    // After close() the slots still waiting are handed out first, and the end comes when none is
    // left; abandon() drops them.
    if (abandoned || consumed == published)
        return {};
    holding = true;
    Run run;
    for (int c = 0; c < numChannels; ++c)
        run.channels[static_cast<size_t> (c)] = slotChannel (consumed, c);
    run.count = counts[static_cast<size_t> (consumed % numSlots)];
    return run;
}
