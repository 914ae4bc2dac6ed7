// Case folding that leaves the bytes of multibyte characters alone: changing a trail byte
// would turn one character into another.
#include "platform/gvbase/casefold.h"

#include <cctype>
#include <cstring>

#include "platform/gvbase/codepage.h"

namespace {
template <int (*Conv)(int)>
void fold(char* p, std::size_t n, bool multibyte) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (multibyte && c >= 0x80) {
      ++i;  // lead byte and its trail byte stay as they are
      continue;
    }
    if (c < 0x80) p[i] = static_cast<char>(Conv(c));
  }
}
bool multibyte() { return ceucchk() >= 1; }
}  // namespace

void CHRCAS(Text field) { fold<std::toupper>(field.data(), field.size(), false); }
void chrfcsC(char* text) {
  if (text) fold<std::toupper>(text, std::strlen(text), false);
}
void CHRFCS8(Text field) { fold<std::toupper>(field.data(), field.size(), multibyte()); }
void CHRFLW8(Text field) { fold<std::tolower>(field.data(), field.size(), multibyte()); }
void chrfcs8C(char* text) {
  if (text) fold<std::toupper>(text, std::strlen(text), multibyte());
}
