/*
 * Implements the writer's half of the ring: reserve() finds one unbroken stretch for a block in
 * each channel's storage, and commit() makes the block visible to read(). The stretch's start
 * passes between them in a plain member, so both belong to the writer's thread and a commit must
 * follow its own reserve.
 */
#include "LiveBlockRing.h"

LiveBlockRing::LiveBlockRing()
    : storage (static_cast<size_t> (numChannels) * capacity, 0.0f),
      entries (maxBlocks)
{
}

bool LiveBlockRing::reserve (int frames, Room& room) noexcept
{
    if (frames <= 0 || frames > maxBlock)
        return false;
    if (blocksWritten.load (std::memory_order_relaxed) - blocksRead.load (std::memory_order_acquire) >= maxBlocks)
        return false;

    // A block's frames lie in one piece: one that would run past the end starts over at the
    // beginning, leaving the end unused.
    auto start = nextFrame;
    const auto offset = start % capacity;
    if (offset + frames > capacity)
        start += capacity - offset;
    // With nextFrame at 30000, a block of 4000 would end at 34000, so it starts at 32768; the 2768
    // frames skipped count as used until the reader has passed them.
    if (start + frames - framesRead.load (std::memory_order_acquire) > capacity)
        return false;

    reservedStart = start;
    for (size_t c = 0; c < numChannels; ++c)
        room.channels[c] = channel (c) + start % capacity;
    return true;
}

void LiveBlockRing::commit (const Block& block) noexcept
{
    const auto index = blocksWritten.load (std::memory_order_relaxed);
    auto& entry = entries[static_cast<size_t> (index % maxBlocks)];
    entry.block = block;
    entry.start = reservedStart;
    nextFrame = reservedStart + block.frames;
    // The count goes up last, with release order: a reader that sees it also sees the entry and
    // the samples.
    blocksWritten.store (index + 1, std::memory_order_release);
}
