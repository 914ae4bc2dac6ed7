// Memory blocks of the Win32 layers and their assertion report, which prints and returns: the
// caller always goes on after it.
#include <cstdio>

#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/memory.cpp";

// A known block of the debugging list; nothing adds to it, so every lookup reports.
struct KnownBlock {
  const char* start;
  size_t length;
  KnownBlock* next;
  int16_t marker;  // 33
};
KnownBlock* knownBlocks = nullptr;

KnownBlock* findKnown(const void* pointer) {
  const char* p = static_cast<const char*>(pointer);
  for (KnownBlock* b = knownBlocks; b; b = b->next)
    if (b->start <= p && p <= b->start + b->length - 1) return b;
  return nullptr;
}
}  // namespace

void xlAssertFail(const char* source, int16_t line) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::fprintf(stderr, "\nAssertion failed:  %s, line %d\n", source ? source : "", static_cast<int>(line));
}

Status16 xlAlloc(void** slot, size_t size) {
  if (size == 0) xlAssertFail(kSource, __LINE__);
  if (!slot) {
    xlAssertFail(kSource, __LINE__);
    return 0;
  }
  *slot = LocalAlloc(LMEM_FIXED, size);
  return *slot ? 1 : 0;
}

Status16 xlFree(void* block) {
  if (block) LocalFree(block);
  return 1;
}

void xlFindBlock(const void* pointer) {
  KnownBlock* b = findKnown(pointer);
  if (!b || b->marker != 33) xlAssertFail(kSource, __LINE__);
}

void xlCheckRange(const void* block, size_t size) {
  if (!block || size == 0) {
    xlAssertFail(kSource, __LINE__);
    return;
  }
  KnownBlock* b = findKnown(block);
  if (!b) {
    xlAssertFail(kSource, __LINE__);
    return;
  }
  if (b->start + b->length < static_cast<const char*>(block) + size) xlAssertFail(kSource, __LINE__);
}
