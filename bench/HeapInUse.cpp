/*
 * Sums two glibc counters, since uordblks leaves out the mapped blocks that hblkhd holds.
 */
#include "HeapInUse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

std::size_t heapInUse()
{
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}
