// Heap blocks of the base library for the lower-case routines. GV_Free accepts none.
#pragma once
#include <cstddef>

void* GV_Alloc(std::size_t bytes);
void* GV_Calloc(std::size_t count, std::size_t bytes);
void* GV_ReAlloc(void* block, std::size_t bytes);
// A copy of the NUL-terminated text (none for none or when memory is exhausted).
char* GV_StrDup(const char* text);
void GV_Free(void* block);
// Zeroed blocks of count x size bytes (null when memory runs out), and their release.
void* CAllocate1(std::size_t count, std::size_t size);
void CFree1(void* block);
