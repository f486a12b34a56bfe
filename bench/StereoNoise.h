#pragma once

#include <cstddef>
#include <random>
#include <vector>

// Uniform white noise on two independent channels, the same on every run.
struct StereoNoise
{
    explicit StereoNoise (std::size_t length) : left (length), right (length)
    {
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> level (-0.5f, 0.5f);
        for (std::size_t i = 0; i < length; ++i)
        {
            left[i] = level (generator);
            right[i] = level (generator);
        }
    }

    std::size_t size() const { return left.size(); }

    std::vector<float> left, right;
};
