#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#elif defined(__ARM_NEON) || defined(__ARM_NEON__)
#include <arm_neon.h>
#endif

// Four floats in one register, each lane doing the arithmetic of a plain float: a filter runs
// up to four channels at the cost of one. The register type is the CPU's own, so that code for
// wider registers can take two of these apart and put them together again.
struct FloatLanes
{
#if defined(__SSE2__)
    using Native = __m128;
#elif defined(__ARM_NEON) || defined(__ARM_NEON__)
    using Native = float32x4_t;
#else
    using Native = float __attribute__ ((vector_size (16)));
#endif
    static constexpr std::size_t size = 4;

    Native value;

    static FloatLanes fromNative (Native lanes) noexcept { return { lanes }; }
    static FloatLanes expand (float x) noexcept { return { Native { x, x, x, x } }; }
    // Built in the register: written to memory and loaded back, the lanes would wait on the
    // stores (a load is not forwarded from several), which costs more than a filter step.
    static FloatLanes of (float first, float second, float third, float fourth = 0.0f) noexcept
    {
        return { Native { first, second, third, fourth } };
    }

    void copyTo (float* lanes) const noexcept { std::memcpy (lanes, &value, sizeof (value)); }

    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return { a.value + b.value }; }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return { a.value - b.value }; }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return { a.value * b.value }; }
};
