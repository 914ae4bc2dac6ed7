// A table-driven scanner: seven character classes, ten states. An unclosed quote turns quote
// recognition off for the rest of the line, so the quote and what follows read as a word.
#include "zml/zml/tokens.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {
constexpr int kNext[10][7] = {
    {3, 4, 2, 1, 5, 8, 9},      // 0 start
    {9, 9, 9, 1, 9, 9, 9},      // 1 blanks
    {9, 9, 2, 9, 9, 9, 9},      // 2 word
    {9, 9, 9, 9, 9, 9, 10},     // 3 after open mark
    {9, 9, 9, 9, 9, 9, 9},      // 4 after close mark
    {7, 7, 7, 7, 6, 7, 10},     // 5 quoted string begun
    {9, 9, 9, 9, 7, 9, 9},      // 6 quote inside string
    {7, 7, 7, 7, 6, 7, 10},     // 7 inside string
    {9, 9, 9, 9, 9, 8, 9},      // 8 commas
    {9, 9, 9, 9, 9, 9, 9},      // 9 stop
};
int classOf(std::string_view line, int32_t pos, int32_t quoteMode) {
  if (pos >= static_cast<int32_t>(line.size())) return 6;
  char c = line[static_cast<std::size_t>(pos)];
  switch (c) {
    case '\1': return 0;
    case '\2': return 1;
    case ' ':
    case '\t': return 3;
    case '\'': return quoteMode == 1 ? 4 : 2;
    case ',': return 5;
    case '\0': return 6;
    default: return 2;
  }
}
}  // namespace

void tokscn(std::string_view line, TokenRecord& rec, bool keepQuotes, bool unquote) {
  rec.kind = kTokEnd;
  rec.text.clear();
  rec.error = 0;
  int state = 0;
  std::size_t quoteLen = 0;
  int32_t quotePos = -1;
  for (;;) {
    int cls = classOf(line, rec.position, rec.quoteMode);
    int next = kNext[state][cls];
    if (next == 9) {
      if (unquote && cls != 6) {
        state = 0;
        quotePos = -1;
        continue;
      }
      return;
    }
    if (next == 10) {
      if (quotePos < 0) {  // an open mark directly before the end
        rec.error = -102;
        return;
      }
      rec.quoteMode = 2;
      rec.text.resize(quoteLen);
      rec.position = quotePos;
      quotePos = -1;
      rec.kind = kTokWord;
      state = 2;
      continue;  // the quote is read again, now as an ordinary character
    }
    char c = line[static_cast<std::size_t>(rec.position)];
    switch (next) {
      case 1: rec.text += c; rec.kind = kTokBlanks; break;
      case 2: rec.text += c; rec.kind = kTokWord; break;
      case 8: rec.text += ','; rec.kind = kTokCommas; break;
      case 3: rec.text = "\1"; rec.kind = kTokOpen; break;
      case 4: rec.text = "\2"; rec.kind = kTokClose; break;
      case 5:
        quoteLen = rec.text.size();
        quotePos = rec.position;
        rec.kind = kTokWord;
        if (keepQuotes) rec.text += c;
        break;
      case 6:
        if (keepQuotes) rec.text += c;
        break;
      case 7: rec.text += c; break;
      default: break;
    }
    ++rec.position;
    state = next;
  }
}

// TOKNXT scans as tokscn does in token mode with quotes kept, without building the text: a
// mark is one character; a word runs to a blank, comma, mark, quote or the end; a quoted string
// runs to its closing quote (doubled quotes inside); an unclosed quote begins a word that runs
// on over quotes.
std::string_view toknxtView(std::string_view line, int32_t& pos) {
  // Character classes: 0 a word character, 1 a separator (blank, tab, comma), 2 a mark, 3 the
  // quote, 4 NUL (the end of the text).
  static constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> t{};
    t[static_cast<unsigned char>(' ')] = t[static_cast<unsigned char>('\t')] = t[static_cast<unsigned char>(',')] = 1;
    t[1] = t[2] = 2;
    t[static_cast<unsigned char>('\'')] = 3;
    t[0] = 4;
    return t;
  }();
  const auto size = static_cast<int32_t>(line.size());
  const char* d = line.data();
  auto cls = [&](int32_t p) { return kClass[static_cast<unsigned char>(d[p])]; };
  auto atEnd = [&](int32_t p) { return p >= size || d[p] == '\0'; };
  int32_t p = std::max(pos - 1, 0);
  while (p < size && cls(p) == 1) ++p;
  int32_t from = p;
  if (atEnd(p)) {
    pos = p + 1;
    return {};
  }
  char c = d[p];
  if (c == '\1' || c == '\2') {
    ++p;
  } else if (c == '\'') {
    int32_t q = p + 1;
    bool closed = false;
    while (!atEnd(q)) {
      if (d[q] == '\'') {
        if (!atEnd(q + 1) && d[q + 1] == '\'') {
          q += 2;
          continue;
        }
        closed = true;
        ++q;
        break;
      }
      ++q;
    }
    if (closed) {
      p = q;
    } else {
      // An unclosed quote begins a word that runs on over quotes.
      while (p < size && (cls(p) == 0 || cls(p) == 3)) ++p;
    }
  } else {
    while (p < size && cls(p) == 0) ++p;
  }
  pos = p + 1;
  return line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(p - from));
}

void TOKNXT(CText line, const int32_t& n, int32_t& pos, Text token, int32_t& length,
            int32_t& status) {
  std::string_view l(line.data(), std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(n, 0))));
  std::string_view t = toknxtView(l, pos);
  if (t.empty()) {
    Field::blank(token);
    length = 0;
    status = 1;
    return;
  }
  Field::set(token, t);
  length = static_cast<int32_t>(std::min(t.size(), token.size()));
  status = t.size() > token.size() ? 5 : 2;
}
