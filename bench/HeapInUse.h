#pragma once

#include <cstddef>

// Bytes the C heap has handed out and not yet taken back, over every arena and the blocks it
// maps on its own; 0 where the C library cannot tell.
std::size_t heapInUse();
