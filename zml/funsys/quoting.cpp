// ZML quoting. Unquoting an unclosed section keeps it as it stands, opening quote and all, so
// a stray quote in user text is never silently dropped.
#include <algorithm>
#include <cstring>
#include <string>

#include "zml/funsys/funsys.h"

namespace {
// Puts text into single quotes, doubling those inside it, and takes such quotes off again. FUNQUO
// and FUNUNQ take length as the room on entry and return the number of characters used, while
// FUNUN2 only returns it. FUNUNQ goes through FUNUN2 only when the text holds a quote, and fununqC
// wraps it for C strings. Text lengths are clamped to the field, so a negative one counts as
// empty.
std::size_t usable(CText text, int32_t n) {
  return std::min(text.size(), static_cast<std::size_t>(std::max(n, 0)));
}
}  // namespace

void FUNQUO(CText text, const int32_t& textLength, Text out, int32_t& length, int32_t& status) {
  int32_t k = length;
  status = 0;
  if (k <= 2) {
    status = -2;
    return;
  }
  std::size_t m = usable(text, textLength);
  auto a = static_cast<int32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(m), '\''));
  // Each inner quote needs one extra character and the outer pair two. a counts the quotes of the
  // whole text, so abcdef with room for 6 gives m = 4 and 'abcd', and a quote lying past the cut
  // leaves the result shorter than k.
  if (k < static_cast<int32_t>(m) + a + 2) {
    status = -1;
    m = static_cast<std::size_t>(std::max(k - a - 2, 0));
  }
  std::string r = "'";
  for (std::size_t i = 0; i < m; ++i) {
    r += text[i];
    if (text[i] == '\'') r += '\'';
  }
  r += '\'';
  Field::set(out, r);
  length = static_cast<int32_t>(std::min(r.size(), out.size()));
}

void FUNUN2(CText text, const int32_t& textLength, Text out, int32_t& length) {
  std::size_t m = usable(text, textLength);
  std::string r;
  bool open = false;
  // Input and output positions just after the last closed section, from which an unclosed one is
  // restored. For 'a' 'b they become 3 and 1, so r goes back to a and gets the raw rest, giving a
  // 'b.
  std::size_t restartIn = 0, restartOut = 0;
  for (std::size_t i = 0; i < m;) {
    char c = text[i];
    if (c != '\'') {
      r += c;
      ++i;
      continue;
    }
    if (!open) {
      open = true;
      ++i;
    } else if (i + 1 < m && text[i + 1] == '\'') {
      r += '\'';
      i += 2;
    } else if (i + 1 == m) {
      open = false;
      break;
    } else {
      open = false;
      ++i;
      restartIn = i;
      restartOut = r.size();
    }
  }
  if (open) {
    r.resize(restartOut);
    r.append(text.data() + restartIn, m - restartIn);
  }
  Field::set(out, r);
  length = static_cast<int32_t>(std::min(r.size(), out.size()));
}

void FUNUNQ(CText text, const int32_t& textLength, Text out, int32_t& length, int32_t& status) {
  int32_t longest = length;
  status = 0;
  std::size_t m = usable(text, textLength);
  Chars<1024> work;
  int32_t n = 0;
  if (std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(m), '\'') ==
      text.begin() + static_cast<std::ptrdiff_t>(m)) {
    Field::set(work, std::string_view(text.data(), std::min<std::size_t>(m, 1024)));
    n = static_cast<int32_t>(std::min<std::size_t>(m, 1024));
  } else {
    FUNUN2(text, static_cast<int32_t>(m), work, n);
  }
  int32_t cap = std::min<int32_t>(longest, static_cast<int32_t>(out.size()));
  if (n > cap) {
    status = -1;
    n = std::max(cap, 0);
  }
  Field::set(out, std::string_view(work.data(), static_cast<std::size_t>(n)));
  length = n;
}

int32_t fununqC(const char* text, char* result, int32_t capacity) {
  if (!result || capacity <= 0) return -1;
  std::string t = text ? text : "";
  std::string buf(static_cast<std::size_t>(capacity), ' ');
  // One byte stays free for the terminator, so result[len] is in range.
  int32_t len = capacity - 1, status = 0;
  FUNUNQ(Field::of(t), static_cast<int32_t>(t.size()), Text(buf.data(), buf.size()), len, status);
  std::memcpy(result, buf.data(), static_cast<std::size_t>(len));
  result[len] = '\0';
  return status;
}
