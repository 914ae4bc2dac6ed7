// Case folding that leaves the bytes of multibyte characters alone: changing a trail byte
// would turn one character into another.
#include "platform/gvbase/casefold.h"

#include <cctype>
#include <cstring>

#include "platform/gvbase/codepage.h"

namespace {
// The programs run in the C locale (none sets another), where only ASCII letters change case:
// folded here directly rather than through a library call a byte.
inline int asciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
inline int asciiLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

template <int (*Conv)(int)>
void fold(char* p, std::size_t n, bool multibyte) {
  if (!multibyte) {
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(p[i]);
      if (c < 0x80) p[i] = static_cast<char>(Conv(c));
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80) {
      ++i;  // lead byte and its trail byte stay as they are
      continue;
    }
    p[i] = static_cast<char>(Conv(c));
  }
}
bool multibyte() { return ceucchk() >= 1; }
}  // namespace

void CHRCAS(Text field) { fold<asciiUpper>(field.data(), field.size(), false); }
void chrfcsC(char* text) {
  if (text) fold<asciiUpper>(text, std::strlen(text), false);
}
void CHRFCS8(Text field) { fold<asciiUpper>(field.data(), field.size(), multibyte()); }
void CHRFLW8(Text field) { fold<asciiLower>(field.data(), field.size(), multibyte()); }
void chrfcs8C(char* text) {
  if (text) fold<asciiUpper>(text, std::strlen(text), multibyte());
}
