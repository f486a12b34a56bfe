#pragma once

// Placed before a loop whose iterations touch disjoint memory: the arrays come through
// several pointers, and proving them apart at run time costs the compiler more checks than
// it is willing to emit, so it would leave the loop scalar.
#if defined(__clang__)
#define INDEPENDENT_ITERATIONS _Pragma ("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define INDEPENDENT_ITERATIONS _Pragma ("GCC ivdep")
#else
#define INDEPENDENT_ITERATIONS
#endif
