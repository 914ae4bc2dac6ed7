// Field: the one place where fixed-length text fields are filled, cut and trimmed.
#include "platform/gvbase/field.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/gvbase/blanktrim.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void Field::set(Text f, std::string_view s) {
  std::size_t n = std::min(f.size(), s.size());
  std::copy_n(s.data(), n, f.data());
  std::fill(f.begin() + static_cast<std::ptrdiff_t>(n), f.end(), ' ');
}

void Field::blank(Text f) { std::fill(f.begin(), f.end(), ' '); }

namespace {
// The first NUL of the n bytes at d, or nullptr. The texts are short: a word at a time (the
// lowest zero byte of a word is exact), memchr for long ones.
const char* firstNul(const char* d, std::size_t n) {
  if (std::endian::native != std::endian::little || n > 64)
    return static_cast<const char*>(std::memchr(d, '\0', n));
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, d + i, 8);
    if (uint64_t zero = (w - kOnes) & ~w & kHighs; zero != 0)
      return d + i + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
  }
  for (; i < n; ++i)
    if (d[i] == '\0') return d + i;
  return nullptr;
}
}  // namespace

std::size_t Field::len(CText f) {
  if (f.empty()) return 0;  // an empty view may have no data at all
  const char* d = f.data();
  // Fields are mostly padding: the blanks after the text are passed 64 or 16 at a time (SSE2,
  // every x86-64 has it) or 32 and then 8 at a time, the last character that is no blank found
  // in its block.
  std::size_t end = f.size();
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  // The bytes of the 64 at b equal to c, one bit each.
  auto bitsOf = [](const char* b, __m128i c) {
    auto m = [&](int k) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
      return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))));
    };
    return m(0) | m(1) << 16 | m(2) << 32 | m(3) << 48;
  };
  if (f.size() >= 64) {
    // Long paddings 64 bytes a step; then the last character that is no blank found in the
    // 64 bytes that end where the padding starts (or the field's first 64).
    for (; end >= 64; end -= 64) {
      const __m128i* b = reinterpret_cast<const __m128i*>(d + end - 64);
      __m128i all = _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(b), blanks), _mm_cmpeq_epi8(_mm_loadu_si128(b + 1), blanks)),
          _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(b + 2), blanks), _mm_cmpeq_epi8(_mm_loadu_si128(b + 3), blanks)));
      if (_mm_movemask_epi8(all) != 0xFFFF) break;
    }
    if (end == 0) return 0;
    std::size_t w = end >= 64 ? end - 64 : 0;
    uint64_t valid = end - w < 64 ? (uint64_t{1} << (end - w)) - 1 : ~uint64_t{0};
    uint64_t other = ~bitsOf(d + w, blanks) & valid;
    end = other != 0 ? w + 64 - static_cast<std::size_t>(std::countl_zero(other)) : w;
    if (w == 0) {
      // The text lies in the first 64 bytes: a NUL ends it early, the blanks before the NUL
      // are not part of it either.
      uint64_t nul = bitsOf(d, _mm_setzero_si128()) & ((end < 64 ? uint64_t{1} << end : 0) - 1);
      if (nul == 0) return end;
      uint64_t before = other & ((uint64_t{1} << std::countr_zero(nul)) - 1);
      return before != 0 ? 64 - static_cast<std::size_t>(std::countl_zero(before)) : 0;
    }
  } else {
    for (;;) {
      if (end < 16) {
        if (end == 0) break;
        if (f.size() < 16) {
          end = unpaddedLength(d, end);
          break;
        }
        // The field's first 16 bytes hold what is left: its last character that is no blank.
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        auto other = (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, blanks))) ^ 0xFFFFu) &
                     ((1u << end) - 1u);
        end = other != 0 ? static_cast<std::size_t>(32 - std::countl_zero(other)) : 0;
        break;
      }
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + end - 16));
      auto other = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, blanks))) ^ 0xFFFFu;
      if (other != 0) {
        end = end - 16 + static_cast<std::size_t>(32 - std::countl_zero(other));
        break;
      }
      end -= 16;
    }
  }
#else
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (end >= 32) {
    uint64_t w[4];
    std::memcpy(w, d + end - 32, 32);
    if (((w[0] ^ kBlanks) | (w[1] ^ kBlanks) | (w[2] ^ kBlanks) | (w[3] ^ kBlanks)) != 0) break;
    end -= 32;
  }
  if constexpr (std::endian::native == std::endian::little) {
    for (;;) {
      if (end < 8) {
        end = unpaddedLength(d, end);
        break;
      }
      uint64_t w = 0;
      std::memcpy(&w, d + end - 8, 8);
      if (uint64_t x = w ^ kBlanks; x != 0) {
        end -= static_cast<std::size_t>(std::countl_zero(x)) / 8;  // the blanks after it
        break;
      }
      end -= 8;
    }
  } else {
    end = unpaddedLength(d, end);
  }
#endif
  const char* nul = firstNul(d, end);
  if (nul) {
    end = static_cast<std::size_t>(nul - d);
    while (end > 0 && d[end - 1] == ' ') --end;
  }
  return end;
}

std::string_view Field::view(CText f) { return std::string_view(f.data(), len(f)); }

bool Field::equal(CText a, CText b) { return view(a) == view(b); }

CText Field::of(const char* s) { return s ? CText(s, std::strlen(s)) : CText(); }
