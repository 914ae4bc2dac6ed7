// Heap blocks of the base library for the lower-case routine family: zeroed allocation and
// release. A null block is released silently.
#pragma once
#include <cstddef>

// count x size zeroed bytes, or null when memory runs out.
void* CAllocate1(std::size_t count, std::size_t size);
void CFree1(void* block);
