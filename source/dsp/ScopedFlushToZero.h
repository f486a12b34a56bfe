#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// Flushes denormal floats to zero while it lives, as an audio thread runs: a decaying filter or
// reverb tail would otherwise crawl through denormal numbers, each operation on them many times
// slower than on normal ones. Restores the previous mode when it ends.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept
    {
#if defined(__SSE__) || defined(__x86_64__)
        previous = _mm_getcsr();
        _mm_setcsr (previous | flushToZero | denormalsAreZero);
#elif defined(__aarch64__)
        asm volatile("mrs %0, fpcr"
                     : "=r"(previous));
        const auto flushed = previous | flushToZero;
        asm volatile("msr fpcr, %0"
                     :
                     : "r"(flushed));
#endif
    }

    ~ScopedFlushToZero()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr (previous);
#elif defined(__aarch64__)
        asm volatile("msr fpcr, %0"
                     :
                     : "r"(previous));
#endif
    }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
#if defined(__SSE__) || defined(__x86_64__)
    static constexpr unsigned int flushToZero = 0x8000, denormalsAreZero = 0x0040; // MXCSR's FTZ and DAZ bits
    unsigned int previous = 0;
#elif defined(__aarch64__)
    static constexpr unsigned long flushToZero = 1ul << 24; // FPCR's FZ bit
    unsigned long previous = 0;
#endif
};
