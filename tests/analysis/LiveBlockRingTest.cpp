#include "analysis/LiveBlockRing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace
{
    // Writes a block whose samples count on from `first`, channel c offset by c / 10.
    bool writeCounting (LiveBlockRing& ring, int frames, float first, std::int64_t position)
    {
        LiveBlockRing::Room room;
        if (! ring.reserve (frames, room))
            return false;
        for (size_t c = 0; c < LiveBlockRing::numChannels; ++c)
            for (int i = 0; i < frames; ++i)
                room.channels[c][i] = first + static_cast<float> (i) + static_cast<float> (c) / 10.0f;
        LiveBlockRing::Block block;
        block.frames = frames;
        block.position = position;
        ring.commit (block);
        return true;
    }
}

// A full ring refuses a block rather than overwrite what the reader has not had, and takes
// blocks again once the reader is through, in one piece across the end of its storage.
TEST (LiveBlockRing, RefusesWhenFullAndKeepsEveryBlockWhole)
{
    LiveBlockRing ring;
    const int size = 5000; // does not divide the ring: blocks meet its end
    int written = 0;
    while (writeCounting (ring, size, static_cast<float> (written), written))
        written += size;
    EXPECT_EQ (written, (LiveBlockRing::capacity / size) * size);
    LiveBlockRing::Room room;
    EXPECT_FALSE (ring.reserve (LiveBlockRing::maxBlock + 1, room));

    for (int round = 0; round < 3; ++round)
    {
        std::int64_t expected = round == 0 ? 0 : -1;
        const auto count = ring.read ([&] (const LiveBlockRing::Block& block, const auto& channels) {
            if (expected >= 0)
            {
                EXPECT_EQ (block.position, expected);
            }
            expected = block.position + block.frames;
            for (size_t c = 0; c < LiveBlockRing::numChannels; ++c)
            {
                EXPECT_FLOAT_EQ (channels[c][0], static_cast<float> (block.position) + static_cast<float> (c) / 10.0f);
                EXPECT_FLOAT_EQ (channels[c][block.frames - 1],
                                 static_cast<float> (block.position + block.frames - 1) + static_cast<float> (c) / 10.0f);
            }
        });
        EXPECT_GT (count, 0);
        EXPECT_TRUE (ring.empty());
        while (writeCounting (ring, size, static_cast<float> (written % 100000), written % 100000))
            written += size;
    }
}

// A writer and a reader on two threads: every block arrives once, in order, intact.
TEST (LiveBlockRing, CarriesBlocksBetweenThreadsInOrder)
{
    LiveBlockRing ring;
    constexpr int blocks = 20000;
    std::thread writer ([&] {
        for (int b = 0; b < blocks;)
        {
            if (writeCounting (ring, 64 + b % 200, 0.0f, b))
                ++b;
            else
                std::this_thread::yield();
        }
    });
    int next = 0;
    bool intact = true;
    while (next < blocks)
        ring.read ([&] (const LiveBlockRing::Block& block, const auto& channels) {
            intact = intact && block.position == next && block.frames == 64 + next % 200
                     && channels[3][block.frames - 1] == static_cast<float> (block.frames - 1) + 0.3f;
            ++next;
        });
    writer.join();
    EXPECT_TRUE (intact);
}
