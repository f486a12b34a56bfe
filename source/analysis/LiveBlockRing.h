#pragma once

#include "dsp/BandSplit.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Carries a plug-in's blocks, its input and its output, from the audio thread to the thread
// that analyses them: one writer and one reader, no lock and no allocation on either side,
// everything set aside when the ring is made. A block that finds no room is not taken: the
// writer goes on and the reader sees a gap in the song's time.
class LiveBlockRing
{
public:
    static constexpr int numChannels = 4; // input left and right, output left and right
    // Frames: more than a third of a second at 96 kHz, several of the reader's turns.
    static constexpr int capacity = 32768;
    static constexpr int maxBlock = capacity / 4;
    static constexpr int maxBlocks = 2048;

    // What the reader needs to know of a block beyond its samples.
    struct Block
    {
        double sampleRate = 0.0;
        std::int64_t position = 0; // of the input's first frame on the song's timeline
        int frames = 0;
        int latency = 0; // the output is this far behind the input
        BandSplit::Crossovers crossovers {};
        bool linearPhase = true;
        std::uint32_t generation = 0; // the history's reset count when the block was made
    };

    LiveBlockRing();

    // The writer's side: room for a block of `frames`, or null (too long, or the reader is
    // behind). The block's channels are written there, then committed.
    struct Room
    {
        std::array<float*, numChannels> channels {};
    };
    bool reserve (int frames, Room& room) noexcept;
    void commit (const Block& block) noexcept;

    // The reader's side: each committed block in order, its channels valid during the call.
    template <typename Consumer>
    int read (Consumer&& consume)
    {
        const auto committed = blocksWritten.load (std::memory_order_acquire);
        auto done = blocksRead.load (std::memory_order_relaxed);
        int count = 0;
        for (; done < committed; ++done, ++count)
        {
            const auto& entry = entries[static_cast<size_t> (done % maxBlocks)];
            std::array<const float*, numChannels> channels {};
            for (size_t c = 0; c < numChannels; ++c)
                channels[c] = channel (c) + entry.start % capacity;
            consume (entry.block, channels);
            framesRead.store (entry.start + entry.block.frames, std::memory_order_release);
            blocksRead.store (done + 1, std::memory_order_release);
        }
        return count;
    }

    bool empty() const noexcept { return blocksRead.load (std::memory_order_acquire) == blocksWritten.load (std::memory_order_acquire); }

private:
    float* channel (size_t c) noexcept { return storage.data() + c * static_cast<size_t> (capacity); }

    struct Entry
    {
        Block block;
        std::int64_t start = 0; // where its frames begin, counted over the ring's life
    };

    std::vector<float> storage;
    std::vector<Entry> entries;
    // Frames and blocks counted from the ring's start; the writer's own cursors first.
    std::int64_t reservedStart = 0, nextFrame = 0;
    std::atomic<std::int64_t> framesRead { 0 }, blocksWritten { 0 }, blocksRead { 0 };
};
