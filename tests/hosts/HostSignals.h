#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// White noise at about −12 dBFS peak from a fixed seed, the same in every host's test program.
inline std::vector<float> hostNoise (std::size_t length, std::uint32_t seed)
{
    std::vector<float> result (length);
    for (auto& sample : result)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = 0.5f * (static_cast<float> (seed >> 8) / static_cast<float> (1u << 24) - 0.5f);
    }
    return result;
}
