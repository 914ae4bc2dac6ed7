// Heap blocks: the C run-time heap, so that blocks may hold plain records of any alignment.
#include "platform/gvbase/heap.h"

#include <cstdlib>
#include <cstring>

void* GV_Alloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* GV_Calloc(std::size_t count, std::size_t bytes) {
  return std::calloc(count ? count : 1, bytes ? bytes : 1);
}
void* GV_ReAlloc(void* block, std::size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }
char* GV_StrDup(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, text, n);
  return p;
}
void GV_Free(void* block) { std::free(block); }
void* CAllocate1(std::size_t count, std::size_t size) { return std::calloc(count ? count : 1, size ? size : 1); }
void CFree1(void* block) { std::free(block); }
