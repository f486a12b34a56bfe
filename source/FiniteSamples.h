#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// Guards against samples that are not finite. Input near the top of the float range can
// overflow a filter or a sum into infinity, and infinity turns into NaN soon after; state that
// holds either never recovers on its own.
namespace FiniteSamples
{
    // Whether every sample is finite. Reads the exponent bits (all ones only for infinity and
    // NaN), so that the loop vectorises as integer arithmetic and costs little per run.
    inline bool all (const float* samples, std::size_t count) noexcept
    {
        constexpr std::uint32_t exponent = 0x7f800000u;
        std::uint32_t notFinite = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            notFinite |= (bits & exponent) == exponent ? 1u : 0u;
        }
        return notFinite == 0;
    }

    // Infinity becomes the largest float of its sign, NaN becomes silence.
    inline float limited (float sample) noexcept
    {
        constexpr float largest = std::numeric_limits<float>::max();
        return std::isnan (sample) ? 0.0f : std::clamp (sample, -largest, largest);
    }

    // In place; a run that is all finite, the only kind ordinary audio makes, stays as it is.
    inline void limit (float* samples, std::size_t count) noexcept
    {
        if (! all (samples, count))
            for (std::size_t i = 0; i < count; ++i)
                samples[i] = limited (samples[i]);
    }
}
