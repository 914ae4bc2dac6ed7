// Short ways in for the statement loop: &SETVAR of a statement already split into its name and
// the rest of its line, and the store of a loop index, each through a reference the caller
// keeps, so that a loop body setting the same variables on every pass writes straight into
// their values.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "zml/zml/records.h"
#include "zml/zml/symbols.h"

struct IndexStore;
namespace setvar_detail {
// Whether some byte of the word is the character's (every byte of pattern).
template <class W>
[[gnu::always_inline]] inline bool wordHolds(W w, W pattern) {
  constexpr W ones = static_cast<W>(~W{0}) / 0xFF, highs = static_cast<W>(ones * 0x80);
  W x = static_cast<W>(w ^ pattern);
  return (static_cast<W>(x - ones) & static_cast<W>(~x) & highs) != 0;
}
// Whether the text holds the character; texts of up to 32 characters by overlapping word loads,
// without a library call.
[[gnu::always_inline]] inline bool holds(std::string_view t, char ch) {
  const char* p = t.data();
  const std::size_t n = t.size();
  if (n >= 8) {
    if (n > 32) return std::memchr(p, ch, n) != nullptr;
    const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(ch);
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    if (wordHolds(a, pattern) || wordHolds(b, pattern)) return true;
    if (n <= 16) return false;
    std::memcpy(&a, p + 8, 8);
    std::memcpy(&b, p + (n > 24 ? 16 : n - 16), 8);
    return wordHolds(a, pattern) || wordHolds(b, pattern);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    const uint32_t pattern = 0x01010101u * static_cast<unsigned char>(ch);
    return wordHolds(a, pattern) || wordHolds(b, pattern);
  }
  return (n > 0 && p[0] == ch) || (n > 1 && p[1] == ch) || (n > 2 && p[2] == ch);
}
// Whether the text holds a blank or a '$': a byte is one of the two when it reads '$' with bit 2
// set (0x20 | 0x04 = 0x24), so one word test finds either.
[[gnu::always_inline]] inline bool holdsBlankOrDollar(std::string_view t) {
  const char* p = t.data();
  const std::size_t n = t.size();
  if (n >= 8) {
    if (n > 16) return holds(t, ' ') || holds(t, '$');
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    constexpr uint64_t bit = 0x0404040404040404ull, dollar = 0x2424242424242424ull;
    return wordHolds(a | bit, dollar) || wordHolds(b | bit, dollar);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    constexpr uint32_t bit = 0x04040404u, dollar = 0x24242424u;
    return wordHolds(a | bit, dollar) || wordHolds(b | bit, dollar);
  }
  auto either = [](char ch) { return (ch | 0x04) == '$'; };
  return (n > 0 && either(p[0])) || (n > 1 && either(p[1])) || (n > 2 && either(p[2]));
}
// Whether the rest of a &SETVAR line is its value as it stands: not empty, no "=" or ":=" token
// or separator before it, no blank in it (nothing to cut, nothing to compute) and, like the name,
// no '$'.
[[gnu::always_inline]] inline bool restIsValue(std::string_view name, std::string_view rest) {
  if (rest.empty()) return false;
  const char first = rest[0];
  if (first == '=' || first == ':' || first == '\t' || first == ',') return false;
  return !holdsBlankOrDollar(rest) && !holds(name, '$');
}
// zmlSetvarSplit for every statement.
bool setvarSplit(SymbolRef& target, std::string_view name, std::string_view rest, int32_t& status);
// symputWhole for every index.
void putWhole(IndexStore& r, std::string_view name, long long v);
}  // namespace setvar_detail

// The name token of &SETVAR as the directive reads it from the 1-based position of line (pos
// moved past it) when it is a plain word (no quoted string or its marks, no NUL); else empty
// with pos unchanged, and the directive itself must read the line.
std::string_view zmlSetvarName(std::string_view line, int32_t& pos);
// &SETVAR of a statement whose name is the plain word zmlSetvarName read and whose rest is the
// statement line after that word to its end (leading blanks may be left out). target is a
// reference the caller keeps for this name (a caller whose name changes starts from a new one).
// Does exactly what the directive does for that line: "=" or ":=" passed over, an empty value
// stored as one blank, a value with blanks computed as an expression (the same messages, status
// -1 after an error), the name's 128-character limit, program, global and local variables.
// Returns false, doing nothing, where the directive must read the line itself: a '$' in name or
// rest (a parked string may be in the line), or the statement would be echoed. The common
// statement, a value standing as it is with the echo off, is set here.
[[gnu::always_inline]] inline bool zmlSetvarSplit(SymbolRef& target, std::string_view name, std::string_view rest, int32_t& status) {
  if (zmlcmn().ints.echoMode == 1 && setvar_detail::restIsValue(name, rest)) {
    status = 0;
    symput(target, CText(name.data(), std::min<std::size_t>(name.size(), 128)), CText(rest.data(), rest.size()));
    return true;
  }
  return setvar_detail::setvarSplit(target, name, rest, status);
}

// A loop index variable, its reference and the whole number written last with its text, so
// that the next of a loop counting up by one is that text with its last digits carried.
struct IndexStore : NamedSymbolRef {
  long long whole = -1;  // -1: no whole number written last (or a negative one)
  std::array<char, 24> text{};
  std::size_t textLength = 0;
};
// The store of the index variable the last loop wrote (taken over when another name comes, so
// nested loops with other index names take turns).
IndexStore& zmlIndexStore(std::string_view name);
// The index set to the whole number v (|v| < 1e15), written as CHRDBL writes it; a step up by
// one from the last whole number, without a carry, here.
[[gnu::always_inline]] inline void symputWhole(IndexStore& r, std::string_view name, long long v) {
  if (r.whole >= 0 && v == r.whole + 1 && r.textLength > 0 && r.text[r.textLength - 1] != '9') {
    ++r.text[r.textLength - 1];
    r.whole = v;
    symput(r.ref, CText(name.data(), name.size()), CText(r.text.data(), r.textLength));
    return;
  }
  setvar_detail::putWhole(r, name, v);
}
// The index set to a text (a fraction, a list item, a computed value).
void symputText(IndexStore& r, std::string_view name, std::string_view value);
