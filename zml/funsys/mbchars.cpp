// Character positions in multibyte code pages: a byte below 0x80 is a character; any other
// byte leads a two-byte character, except the four-byte sequences of classes 11 and 12.
#include <cstring>
#include <string>

#include "platform/gvbase/codepage.h"
#include "zml/funsys/funsys.h"

namespace {
// The result never exceeds left, so a caller's offset stops exactly at the end of the text. It is
// 0 only when left is 0, which is what lets the loops below finish.
std::size_t charLength(const unsigned char* p, std::size_t left, int32_t cls) {
  if (left == 0) return 0;
  std::size_t n = 1;
  if (p[0] >= 0x80) {
    n = 2;
    // The left >= 2 test must come first, because p[1] may be read only when a second byte
    // remains.
    if (left >= 2 && ((cls == 11 && p[0] == 0x8E && (p[1] == 0xA2 || p[1] == 0xAE)) ||
                      (cls == 12 && p[0] == 0xC2 && p[1] == 0xCB)))
      n = 4;
  }
  // A lead byte with nothing after it counts as one short character: n is 2, left is 1, and 1 is
  // returned.
  return n < left ? n : left;
}
const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
}  // namespace

int32_t funLength(const char* text, int32_t cls) {
  if (!text) return 0;
  std::size_t len = std::strlen(text);
  int32_t n = 0;
  for (std::size_t i = 0; i < len; i += charLength(bytes(text) + i, len - i, cls)) ++n;
  return n;
}

int32_t funIndex(const char* text, const char* target, int32_t cls) {
  if (!text || !target) return 0;
  std::size_t len = std::strlen(text), tl = std::strlen(target);
  int32_t pos = 1;
  // Matches are tried only where a character starts, so a target equal to the second half of one
  // character and the first half of the next is not found. An empty target matches at position 1
  // of a non-empty text.
  for (std::size_t i = 0; i < len; i += charLength(bytes(text) + i, len - i, cls), ++pos)
    if (len - i >= tl && std::memcmp(text + i, target, tl) == 0) return pos;
  return 0;
}

int32_t funSearch(const char* text, const char* set, int32_t cls) {
  if (!text || !set) return 0;
  std::size_t len = std::strlen(text), sl = std::strlen(set);
  int32_t pos = 1;
  for (std::size_t i = 0; i < len; ++pos) {
    std::size_t n = charLength(bytes(text) + i, len - i, cls);
    for (std::size_t j = 0; j < sl;) {
      std::size_t m = charLength(bytes(set) + j, sl - j, cls);
      // The lengths are compared first, so a one-byte set member cannot match part of a longer
      // character.
      if (m == n && std::memcmp(text + i, set + j, n) == 0) return pos;
      j += m;
    }
    i += n;
  }
  return 0;
}

// Start is the number of characters to skip, so 0 begins at the first one. The buffer must hold
// kFunResultSize bytes, since up to kFunResultSize - 1 are copied before the terminator.
void funSubstr(char* out, const char* text, int32_t start, int32_t count, int32_t cls) {
  out[0] = '\0';
  if (!text || start < 0 || count <= 0) return;
  std::size_t len = std::strlen(text), i = 0;
  for (int32_t k = 0; k < start && i < len; ++k) i += charLength(bytes(text) + i, len - i, cls);
  std::size_t from = i;
  for (int32_t k = 0; k < count && i < len; ++k) i += charLength(bytes(text) + i, len - i, cls);
  std::size_t n = i - from < kFunResultSize - 1 ? i - from : kFunResultSize - 1;
  std::memcpy(out, text + from, n);
  out[n] = '\0';
}

int32_t funLengthField(CText text) { return funLength(Field::str(text).c_str(), ceucchk()); }
int32_t funTrimmedLength(CText text) { return static_cast<int32_t>(Field::len(text)); }
int32_t funIndexField(CText text, CText target) {
  return funIndex(Field::str(text).c_str(), Field::str(target).c_str(), ceucchk());
}
