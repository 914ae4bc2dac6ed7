// Text packing, case folding and number conversion.
#include "platform/gvbase/text.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>


// Words hold their characters first in the lowest byte, whatever the machine's byte order.
void CHRSTR(CText field, int32_t length, std::span<int32_t> words) {
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  n = std::min(n, field.size());
  // One word more than the whole ones, as far as the span allows: 5 characters take 2 words, and 4
  // also take 2, the second all blank.
  std::size_t nwords = std::min(words.size(), n / 4 + 1);
  std::size_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Whole words are the characters' bytes as they stand.
    w = std::min(nwords, n / 4);
    if (w > 0) std::memcpy(words.data(), field.data(), w * 4);
  }
  // Finishes what the copy left: the partly filled or blank last word, or every word on a
  // big-endian machine.
  for (; w < nwords; ++w) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      unsigned char b = w * 4 + k < n ? static_cast<unsigned char>(field[w * 4 + k]) : ' ';
      // "AB" gives 0x41, 0x42 and two blanks of 0x20, so the word is 0x20204241.
      v |= static_cast<uint32_t>(b) << (8 * k);
    }
    words[w] = static_cast<int32_t>(v);
  }
}

void STRCH(std::span<const int32_t> words, int32_t length, Text field) {
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // The smallest of the length asked for, the characters the words hold and the size of the field,
  // so neither side is overrun.
  n = std::min({n, words.size() * 4, field.size()});
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (n > 0) std::memcpy(field.data(), words.data(), n);
    i = n;
  }
  // Runs only on a machine that is not little-endian; otherwise i is already n.
  for (; i < n; ++i)
    field[i] = static_cast<char>(static_cast<uint32_t>(words[i / 4]) >> (8 * (i % 4)));
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
}

void f772cee(char* buf, int32_t len) {
  if (!buf || len <= 0) return;
  std::size_t n = Field::len(CText(buf, static_cast<std::size_t>(len)));
  // A field without trailing blanks has no room for the NUL and loses its last character: "abcd"
  // with len 4 becomes "abc".
  if (n >= static_cast<std::size_t>(len)) n = static_cast<std::size_t>(len) - 1;
  buf[n] = '\0';
}

void f772c(CText field, char* out, int32_t outlen) {
  if (!out || outlen <= 0) return;
  // One byte is kept for the NUL, so an outlen of 1 gives an empty text.
  std::size_t n = std::min(Field::len(field), static_cast<std::size_t>(outlen) - 1);
  std::copy_n(field.data(), n, out);
  out[n] = '\0';
}

void cee2f77(char* buf, int32_t len) {
  if (!buf || len <= 0) return;
  bool ended = false;
  // Blanks everything from the first NUL on, including old bytes behind it: "ab", NUL, "x" becomes
  // "ab" and two blanks.
  for (int32_t i = 0; i < len; ++i) {
    if (buf[i] == '\0') ended = true;
    if (ended) buf[i] = ' ';
  }
}

// The programs run in the C locale, where case folding changes the ASCII letters only.
void CHRFCS(Text field) {
  for (char& c : field)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
void CHRLOW(Text field) {
  for (char& c : field)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void CHRNUM(double value, int32_t decimals, Text field) {
  char buf[512];
  // The largest double has 309 digits before the point; with sign, point, 20 decimals and NUL it
  // fits in the 512 bytes.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 20), value);
  Field::set(field, buf);
}

void DECINT(CText field, int32_t& value, int32_t& status) {
  std::string s = Field::str(field);
  std::size_t b = s.find_first_not_of(' ');
  // Set before the checks, so each early return reports failure and leaves value unchanged.
  status = -1;
  if (b == std::string::npos) return;
  s = s.substr(b);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // The whole text must be used, so "12x" fails. The limits matter because long long is wider:
  // 2147483648 converts but does not fit in an int32_t.
  if (end == s.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return;
  value = static_cast<int32_t>(v);
  status = 0;
}

void DECSTR(CText field, double& value, int32_t& status) {
  std::string s = Field::str(field);
  std::size_t b = s.find_first_not_of(' ');
  status = -1;
  if (b == std::string::npos) return;
  s = s.substr(b);
  // Fortran-style exponents ("1.5D3") read as ordinary ones.
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'E';
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  // "1.5D3" has become "1.5E3" by now and gives 1500; any character left over refuses the text.
  if (end == s.c_str() || *end != '\0' || errno == ERANGE) return;
  // strtod also takes "inf", "nan" and hexadecimal forms, which no user types as a number.
  if (s.find_first_of("xXiInN") != std::string::npos) return;
  value = v;
  status = 0;
}

std::optional<std::string> QUOR_getenv(const char* name) {
  const char* v = name ? std::getenv(name) : nullptr;
  if (!v) return std::nullopt;
  // Copied, because a later change to the environment may invalidate the pointer from getenv.
  return std::string(v);
}

int32_t LENCHR(CText field) { return static_cast<int32_t>(Field::len(field)); }
