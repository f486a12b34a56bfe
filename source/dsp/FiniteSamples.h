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
    // Whether a float given as its bits is finite: its exponent bits are all ones only for
    // infinity and NaN. Integer arithmetic, so that loops over samples vectorise.
    inline bool isFiniteBits (std::uint32_t bits) noexcept
    {
        constexpr std::uint32_t exponent = 0x7f800000u;
        return (bits & exponent) != exponent;
    }

    // Whether every sample is finite; costs little per run.
    inline bool all (const float* samples, std::size_t count) noexcept
    {
        std::uint32_t notFinite = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            notFinite |= isFiniteBits (bits) ? 0u : 1u;
        }
        return notFinite == 0;
    }

    // Infinity and NaN become silence, anything else stays. A mask on the bits rather than a
    // choice: loops over samples then vectorise (a branch or a select on a float comparison,
    // which may trap on NaN, keeps them scalar).
    inline float finiteOrSilent (float sample) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        bits &= 0u - static_cast<std::uint32_t> (isFiniteBits (bits));
        std::memcpy (&sample, &bits, sizeof bits);
        return sample;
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
