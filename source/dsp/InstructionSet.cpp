/*
 * Picks the instruction set an object is made with: the widest the CPU reports, capped by one
 * process-wide ceiling that a Limit replaces and later restores.
 */
#include "InstructionSet.h"

#include <algorithm>
#include <atomic>

namespace
{
    // The widest set objects may choose; tests lower it while a Limit lives.
    std::atomic<InstructionSet> ceiling { InstructionSet::avx2 };
}

namespace InstructionSets
{
    const char* name (InstructionSet set) noexcept
    {
        switch (set)
        {
            case InstructionSet::baseline:
                return "baseline";
            case InstructionSet::avx:
                return "AVX";
            case InstructionSet::avx2:
                return "AVX2";
        }
        return "unknown";
    }

    InstructionSet detected() noexcept
    {
#if DAREDO_HAS_AVX_PATHS
        // Widest first, since a CPU with AVX2 reports AVX too.
        if (__builtin_cpu_supports ("avx2"))
            return InstructionSet::avx2;
        if (__builtin_cpu_supports ("avx"))
            return InstructionSet::avx;
#endif
        return InstructionSet::baseline;
    }

    // Relies on the enumerators running from narrow to wide: detected avx2 under an avx ceiling
    // gives avx.
    InstructionSet chosen() noexcept { return std::min (detected(), ceiling.load (std::memory_order_relaxed)); }

    // Nested Limits must end in reverse order, as each restores the ceiling it found.
    Limit::Limit (InstructionSet widest) noexcept : previous (ceiling.exchange (widest, std::memory_order_relaxed)) {}

    Limit::~Limit() { ceiling.store (previous, std::memory_order_relaxed); }
}
