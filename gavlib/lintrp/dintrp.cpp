// DINTRP: the tokeniser over a line handed in by the caller. Quoted texts use ' alone, with ''
// for one quote; the last character of the line is never taken into a quoted text.
#include <algorithm>

#include "gavlib/lintrp/lntstate.h"

using namespace lintrp_detail;

// The position is 1-based and starts over with each load; trailing blanks do not count in the
// length.
int32_t DINLIN(CText text) {
  LntState& L = lnt();
  L.dline.fill(' ');
  std::size_t n = std::min<std::size_t>(text.size(), kLineMax);
  std::copy_n(text.data(), n, L.dline.data());
  L.dlength = lastNonBlank(L.dline.data(), static_cast<int32_t>(n));
  L.dpos = 1;
  return L.dlength;
}

void DINTRP(int32_t& kind, Text text, int32_t& length, int32_t& ivalue, double& dvalue) {
  LntState& L = lnt();
  Field::blank(text);
  length = 0;
  ivalue = 0;
  dvalue = 0;
  const char* s = L.dline.data();
  int32_t n = L.dlength;
  int32_t i = std::max(L.dpos, 1) - 1;
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && isBlank(s[i])) ++i;
  if (i >= n) {
    kind = kTokEndOfLine;
    L.dpos = n + 1;
    return;
  }
  // Characters beyond the field are dropped while the scan goes on, so length never exceeds the
  // field.
  auto take = [&](char c) {
    if (static_cast<std::size_t>(length) < text.size()) text[length++] = c;
  };
  auto skipBlanksAndComma = [&]() {
    while (i < n && isBlank(s[i])) ++i;
    if (i < n && s[i] == ',') ++i;
  };
  if (s[i] == '\'') {
    ++i;
    // Stopping at n - 1 keeps s[i + 1] inside the line, and it leaves the last character out:
    // 'unclosed yields unclose.
    for (; i < n - 1; ++i) {
      if (s[i] != '\'') {
        take(s[i]);
      } else if (s[i + 1] == '\'') {
        take('\'');
        ++i;
      } else {
        break;
      }
    }
    ++i;  // past the closing quote, or past the line's last character
    kind = kTokQuoted;
    skipBlanksAndComma();
    L.dpos = i + 1;
    return;
  }
  if (s[i] == ',') {
    kind = kTokEmpty;
    // The comma at index i has position i + 1, so the scan goes on at i + 2.
    L.dpos = i + 2;
    return;
  }
  while (i < n && !isBlank(s[i]) && s[i] != ',') take(s[i++]);
  if (i < n && s[i] == ',') {
    ++i;
  } else if (i < n) {
    // If the skip uses up the line, the scan returns to just after the blank. For "x ," that
    // leaves the comma, and the next call gives kTokEmpty; "x," gives the end of the line instead.
    int32_t afterBlank = i + 1;
    skipBlanksAndComma();
    if (i >= n) i = afterBlank;
  }
  L.dpos = i + 1;
  // Only the characters taken are classified, so a small field can change the kind.
  classifyWord(text, length, 1, true, kind, ivalue, dvalue);
}

void DINRST(Text text, int32_t& length, int32_t& status) {
  LntState& L = lnt();
  Field::blank(text);
  length = 0;
  if (L.dpos < 1 || L.dpos > L.dlength) {
    status = 1;
    return;
  }
  std::size_t from = static_cast<std::size_t>(L.dpos - 1);
  std::size_t count = static_cast<std::size_t>(L.dlength) - from;
  Field::set(text, std::string_view(L.dline.data() + from, count));
  length = static_cast<int32_t>(Field::len(text));
  // The rest can be fetched once; the next call finds the position past the end and answers 1.
  L.dpos = L.dlength + 1;
  status = 0;
}
