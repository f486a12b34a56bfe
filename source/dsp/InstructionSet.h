#pragma once

// The instruction sets the busiest code is compiled for beyond the build's baseline, and the
// one an object picks when it is made. The baseline itself stays as it is, so that the plug-in
// loads on any CPU of its architecture; wider copies of a function run where the CPU has them.
// Every copy does the same operations in the same order (no fused multiply-add), so all of them
// give the same samples.
enum class InstructionSet
{
    baseline, // what the build targets: on x86-64, SSE2's four float lanes
    avx,      // eight float lanes
    avx2      // eight float lanes, with permutes across the register's halves
};

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define DAREDO_HAS_AVX_PATHS 1
// On each function rather than -mavx for a whole file: the inline functions of the standard
// library that file calls would be compiled for AVX there too, and the linker may keep that
// copy for every caller, CPUs without AVX included.
#define DAREDO_AVX_FUNCTION __attribute__ ((target ("avx")))
#define DAREDO_AVX2_FUNCTION __attribute__ ((target ("avx2")))
#else
#define DAREDO_HAS_AVX_PATHS 0
#endif

// A function whose body is compiled into each caller, and so for the instructions of each: the
// loops a wider copy runs are written once, inlined into a baseline and a wider function.
#define DAREDO_ALWAYS_INLINE __attribute__ ((always_inline))

// Placed before a loop whose iterations touch disjoint memory: the arrays come through
// several pointers, and proving them apart at run time costs GCC more checks than it is
// willing to emit, so it would leave the loop scalar. Clang's own checks do, and its pragma
// for this warns wherever the vectoriser does not run (in unoptimised builds), so there the
// loop is left to the compiler.
#if defined(__GNUC__) && ! defined(__clang__)
#define DAREDO_INDEPENDENT_ITERATIONS _Pragma ("GCC ivdep")
#else
#define DAREDO_INDEPENDENT_ITERATIONS
#endif

namespace InstructionSets
{
    // Float lanes in one register of the set.
    constexpr int floatLanes (InstructionSet set) noexcept { return set == InstructionSet::baseline ? 4 : 8; }

    const char* name (InstructionSet set) noexcept;

    // The widest set this CPU and its operating system run.
    InstructionSet detected() noexcept;

    // Whether this CPU runs the set.
    inline bool runs (InstructionSet set) noexcept { return set <= detected(); }

    // The set an object made now runs: the detected one, or less while a Limit lives.
    InstructionSet chosen() noexcept;

    // Keeps the objects made while it lives to at most the given set (never more than the CPU
    // has), so that a test runs the narrower copies on a wide CPU and compares them with the
    // wider ones. An object keeps the set it was made with.
    class Limit
    {
    public:
        explicit Limit (InstructionSet widest) noexcept;
        ~Limit();
        Limit (const Limit&) = delete;
        Limit& operator= (const Limit&) = delete;

    private:
        InstructionSet previous;
    };

    // Plain loops over samples, compiled for AVX2: `loops` is a lambda marked
    // DAREDO_ALWAYS_INLINE, whose body and the inline functions it calls become part of this
    // function. Only where the CPU runs AVX2.
#if DAREDO_HAS_AVX_PATHS
    template <typename Loops>
    DAREDO_AVX2_FUNCTION void runInAvx2 (Loops&& loops) noexcept
    {
        loops();
    }
#endif

    // Runs `loops` compiled for the widest registers the set has for plain loops: AVX2's, or
    // the baseline's. The compiler widens them; no copy of the source is kept for each set.
    template <typename Loops>
    DAREDO_ALWAYS_INLINE inline void runLoops (InstructionSet set, Loops&& loops) noexcept
    {
#if DAREDO_HAS_AVX_PATHS
        if (set == InstructionSet::avx2)
        {
            runInAvx2 (loops);
            return;
        }
#else
        (void) set;
#endif
        loops();
    }
}
