// Fixed-length blank-padded text fields, the form in which the upper-case routines pass text.
// Every routine sets, pads, cuts and trims fields through Field; no hand-rolled padding loops.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using Text = std::span<char>;         // a caller's field, written in place
using CText = std::span<const char>;  // a field that is only read

struct Field {
  // Copies s into f, cut to the field or blank-padded to its end.
  static void set(Text f, std::string_view s);
  // Fills f with blanks.
  static void blank(Text f);
  // Significant length: up to the last character that is neither blank nor NUL; a NUL ends it.
  static std::size_t len(CText f);
  // The significant part of f as a view.
  static std::string_view view(CText f);
  // The significant part of f as a string.
  static std::string str(CText f) { return std::string(view(f)); }
  // Blank-padded comparison: "AB" equals "AB  ".
  static bool equal(CText a, CText b);
  // A view of a NUL-terminated or literal text, so that literals can be passed as fields.
  static CText of(const char* s);
  static CText of(std::string_view s) { return CText(s.data(), s.size()); }
};

// A blank-filled fixed-length field of N characters, usable wherever a Text is expected.
template <std::size_t N>
struct Chars {
  std::array<char, N> c;
  constexpr Chars() { c.fill(' '); }
  explicit Chars(std::string_view s) { Field::set(c, s); }
  operator Text() { return Text(c.data(), N); }
  operator CText() const { return CText(c.data(), N); }
  Text span() { return Text(c.data(), N); }
  CText span() const { return CText(c.data(), N); }
  void set(std::string_view s) { Field::set(c, s); }
  std::string_view view() const { return Field::view(span()); }
  std::string str() const { return Field::str(span()); }
  std::size_t len() const { return Field::len(span()); }
  char* data() { return c.data(); }
  static constexpr std::size_t size() { return N; }
};
