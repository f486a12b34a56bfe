#pragma once

#include "Signals.h"

#include <algorithm>
#include <utility>

// Runs a stereo signal through a processing stage in host-sized blocks, in place. The stage,
// Derived, does one block in processBlock (left, right, numSamples).
template <typename Derived>
struct BlockRunner
{
    explicit BlockRunner (int blockSize) : block (blockSize) {}

    void run (Signals::Signal& left, Signals::Signal& right) { run (left, right, 0, left.size()); }

    // The stretch of `length` samples from `from` on, in place.
    void run (Signals::Signal& left, Signals::Signal& right, size_t from, size_t length)
    {
        const size_t end = std::min (from + length, left.size());
        for (size_t start = from; start < end; start += static_cast<size_t> (block))
        {
            const int n = static_cast<int> (std::min (end - start, static_cast<size_t> (block)));
            static_cast<Derived&> (*this).processBlock (left.data() + start, right.data() + start, n);
        }
    }

    struct Stereo
    {
        Signals::Signal left, right;
    };

    Stereo process (Signals::Signal left, Signals::Signal right)
    {
        run (left, right);
        return { std::move (left), std::move (right) };
    }

    Stereo processMono (const Signals::Signal& input) { return process (input, input); }

    int block;
};
