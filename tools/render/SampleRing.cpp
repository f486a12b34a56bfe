/*
 * Passes samples in order from one writing thread to one reading thread through a ring of fixed
 * slots. The writer fills a slot without the lock and publishes it when full; the counters and
 * flags that both sides wait on change under the lock.
 */
#include "SampleRing.h"

#include <algorithm>
#include <cstring>

SampleRing::SampleRing() : storage (static_cast<size_t> (numSlots) * slotSize), counts (numSlots) {}

void SampleRing::reset()
{
    // Takes no lock, so neither thread may be using the ring.
    published = consumed = 0;
    filling = 0;
    holding = closed = abandoned = false;
}

bool SampleRing::write (const float* samples, int count)
{
    while (count > 0)
    {
        // Waiting is needed only at the start of a slot; a partly filled one already belongs to
        // the writer.
        if (filling == 0)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [this] { return abandoned || published - consumed < numSlots; });
            if (abandoned)
                return false;
        }
        const auto slot = static_cast<size_t> (published % numSlots);
        const int n = std::min (count, slotSize - filling);
        std::memcpy (storage.data() + slot * slotSize + static_cast<size_t> (filling), samples, static_cast<size_t> (n) * sizeof (float));
        filling += n;
        samples += n;
        count -= n;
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
    // Sends the last, partly filled slot, whose count tells the reader how much of it is valid.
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
        // The previous run's slot is freed only now, so its samples stay untouched until the next
        // read.
        holding = false;
        ++consumed;
        changed.notify_all();
    }
    changed.wait (guard, [this] { return abandoned || closed || consumed < published; });
    // After close the remaining slots are still delivered before the empty run; after abandon they
    // are dropped.
    if (abandoned || consumed == published)
        return {};
    holding = true;
    const auto slot = static_cast<size_t> (consumed % numSlots);
    return { storage.data() + slot * slotSize, counts[slot] };
}
