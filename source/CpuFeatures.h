#pragma once

// Instruction sets beyond the build's baseline that some functions are compiled for as well,
// and the check that picks them at run time. The baseline itself stays as it is, so that the
// plug-in loads on any CPU of its architecture.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define DAREDO_HAS_AVX_PATHS 1
// On each function rather than -mavx for a whole file: the framework's inline functions that
// file calls would be compiled for AVX there too, and the linker may keep that copy for every
// caller, CPUs without AVX included.
#define DAREDO_AVX_FUNCTION __attribute__ ((target ("avx")))
// AVX2 adds the lane permutes that pull interleaved points apart cheaply.
#define DAREDO_AVX2_FUNCTION __attribute__ ((target ("avx2")))

// Plain loops over samples compiled twice, for the baseline and for AVX2 (without fused
// multiply-add, so that both round alike), the loader picking one for the CPU it runs on; on a
// function's definition only. GCC alone: clang (14) emits such a function under a name that
// callers in other files never find, or, told on the declaration, calls clones that do nothing.
// Only where the binary format has the loader's indirect functions.
#if defined(__ELF__) && ! defined(__clang__)
#define DAREDO_WIDE_LOOPS __attribute__ ((target_clones ("avx2", "default")))
#endif

namespace CpuFeatures
{
    // Whether this CPU, and the operating system, run AVX instructions.
    inline bool hasAvx() noexcept { return __builtin_cpu_supports ("avx"); }
    inline bool hasAvx2() noexcept { return __builtin_cpu_supports ("avx2"); }
}
#else
#define DAREDO_HAS_AVX_PATHS 0
#endif

#ifndef DAREDO_WIDE_LOOPS
#define DAREDO_WIDE_LOOPS
#endif

// The lanes a class with wider paths runs its loops in: the widest this CPU has, or the
// baseline's. Both give the same values; tests compare them.
enum class LaneWidth
{
    widest,
    baseline
};
