// The parsed form of a cached ZML record: what the statement reader and the statement loop
// would find when they scan the record, worked out once. A form holds for one set of special
// characters; the set is checked once per record read and a form made for another set is made
// again before it is used.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "zml/zml/specials.h"
#include "zml/zml/symbols.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct RecordForm {
  static constexpr int kRefs = 8;
  enum Flag : uint16_t {
    kPlain = 1,        // no quote, no "/*", no "$$$": the record is the statement as read
    kSuppressed = 2,   // the first token begins with the suppression text
    kContinued = 4,    // ends with the continuation text
    kSeparated = 8,    // holds the separation text
    kVariables = 16,   // holds the variable delimiter
    kSimpleRefs = 32,  // one-character delimiter, every reference well formed (at most kRefs)
    kFunctions = 64,   // holds the function open or close text
    kDirective = 128,  // the first token begins with '&'
  };
  uint32_t epoch = 0;  // the special-character set it was made for (0: not made)
  uint16_t flags = 0;
  uint8_t refs = 0;
  int16_t tokenFrom = 0;    // first token: 0-based start, length, and the scan position after it
  int16_t tokenLength = 0;
  int16_t tokenPos = 1;
  int16_t entry = -2;       // directive table entry of the first token; -2 until looked up
  struct Ref {
    int16_t from;  // the opening delimiter
    int16_t to;    // just past the closing delimiter
  };
  std::array<Ref, kRefs> ref{};
  std::array<SymbolRef, kRefs> variable{};  // the variable each reference found last
  bool has(Flag f) const { return (flags & f) != 0; }
};

// The current special-character set's number: the ten special texts are compared with those
// seen last and a change gives a new number (never 0).
uint32_t recformEpoch();

// The set the number stands for. Constant-initialised, so reaching it costs no guard.
struct RecformKey {
  std::array<char, 160> text{};
  std::array<int32_t, 10> length{};
  uint32_t epoch = 0;
  bool seen = false;
  uint64_t version = 0;  // zmlSpecialsVersion when the set was last found to be this one
};
inline RecformKey& recformKey() {
  static RecformKey k;
  return k;
}
// Takes the set of texts (160 characters) and lengths (10) as the current one: a new number.
uint32_t recformRekey(const char* text, const int32_t* length);
// recformEpoch for the set at text and length (ZMLCMN's special texts and their lengths).
inline uint32_t recformEpochOf(const char* text, const int32_t* length) {
  RecformKey& k = recformKey();
  // No writer of the set counted a write since it was last compared: it is the same set. Debug
  // builds compare anyway and stop at a writer that did not count.
#if defined(NDEBUG)
  if (k.seen && k.version == zmlSpecialsVersion) return k.epoch;
#else
  const bool counted = k.seen && k.version == zmlSpecialsVersion;
#endif
#if defined(__SSE2__)
  auto at = [](const void* p, std::size_t o) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(static_cast<const char*>(p) + o));
  };
  __m128i d = _mm_or_si128(_mm_xor_si128(at(k.length.data(), 0), at(length, 0)),
                           _mm_xor_si128(at(k.length.data(), 16), at(length, 16)));
  d = _mm_or_si128(d, _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(k.length.data() + 8)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(length + 8))));
  auto diff = [&](std::size_t o) { return _mm_xor_si128(at(k.text.data(), o), at(text, o)); };
  d = _mm_or_si128(d, _mm_or_si128(_mm_or_si128(diff(0), diff(16)), _mm_or_si128(diff(32), diff(48))));
  d = _mm_or_si128(d, _mm_or_si128(_mm_or_si128(diff(64), diff(80)), _mm_or_si128(diff(96), diff(112))));
  d = _mm_or_si128(d, _mm_or_si128(diff(128), diff(144)));
  bool same = _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF;
#else
  bool same = std::memcmp(k.length.data(), length, sizeof k.length) == 0 && std::memcmp(k.text.data(), text, 160) == 0;
#endif
#if !defined(NDEBUG)
  if (counted && !same) __builtin_trap();
#endif
  k.version = zmlSpecialsVersion;
  if (k.seen && same) return k.epoch;
  return recformRekey(text, length);
}
// The form of a record's text for the current set (number epoch).
void recformMake(RecordForm& form, std::string_view text, uint32_t epoch);
