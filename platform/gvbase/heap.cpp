// Zeroed heap blocks.
#include "platform/gvbase/heap.h"

#include <cstdlib>

void* CAllocate1(std::size_t count, std::size_t size) { return std::calloc(count ? count : 1, size ? size : 1); }
void CFree1(void* block) { std::free(block); }
