/*
 * Packs a C string into zero-filled words and unpacks it by dropping the trailing NULs, so no
 * length is stored.
 */
#include "platform/gvbase/wordtext.h"

#include <cstring>

std::vector<int32_t> chrstrC(const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  // Rounds up: 5 bytes take 2 words, and null or empty text takes none.
  std::vector<int32_t> words((n + 3) / 4, 0);
  if (n) std::memcpy(words.data(), text, n);
  return words;
}

int32_t strchC(const int32_t* words, int32_t count, char* text, int32_t size) {
  if (count < 0 || size < 1 || (count > 0 && !words)) return -1;
  std::size_t bytes = static_cast<std::size_t>(count) * 4;
  const char* b = reinterpret_cast<const char*>(words);
  while (bytes > 0 && b[bytes - 1] == '\0') --bytes;
  if (bytes >= static_cast<std::size_t>(size)) return -1;
  std::memcpy(text, b, bytes);
  text[bytes] = '\0';
  return static_cast<int32_t>(bytes);
}
