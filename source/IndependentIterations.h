#pragma once

// Placed before a loop whose iterations touch disjoint memory: the arrays come through
// several pointers, and proving them apart at run time costs GCC more checks than it is
// willing to emit, so it would leave the loop scalar. Clang's own checks do, and its pragma
// for this warns wherever the vectoriser does not run (in unoptimised builds), so there the
// loop is left to the compiler.
#if defined(__GNUC__) && ! defined(__clang__)
#define INDEPENDENT_ITERATIONS _Pragma ("GCC ivdep")
#else
#define INDEPENDENT_ITERATIONS
#endif
