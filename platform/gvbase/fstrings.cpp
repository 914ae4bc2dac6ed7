/*
 * Converts between C strings and blank-padded fields without terminators. The block comes from
 * malloc, so it must go back through free_fstrings, not delete.
 */
#include "platform/gvbase/fstrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

char* make_fstrings(int32_t count, const char* const* texts, int32_t& width) {
  std::size_t w = static_cast<std::size_t>(std::max<int32_t>(width, 1));
  for (int32_t i = 0; i < count; ++i)
    if (texts && texts[i]) w = std::max(w, std::strlen(texts[i]));
  // At least one field is allocated, so a count of 0 still gives a usable blank field.
  std::size_t n = static_cast<std::size_t>(std::max<int32_t>(count, 1));
  char* block = static_cast<char*>(std::malloc(n * w));
  if (!block) return nullptr;
  // Blanks go in first; each text is then copied without its NUL, leaving the padding behind it.
  std::memset(block, ' ', n * w);
  for (int32_t i = 0; i < count; ++i) {
    if (!texts || !texts[i]) continue;
    std::size_t len = std::min(w, std::strlen(texts[i]));
    std::memcpy(block + static_cast<std::size_t>(i) * w, texts[i], len);
  }
  width = static_cast<int32_t>(w);
  return block;
}

void free_fstrings(char* block) { std::free(block); }

void f772ccp(char* buf, int32_t len) {
  if (buf && len >= 0) buf[len] = '\0';
}
