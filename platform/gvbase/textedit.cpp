// Field editing on std::string copies: the field is rewritten only when the result fits.
#include "platform/gvbase/textedit.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/text.h"

namespace {
// The copy lets an edit be given up before the field is touched. n is held between 0 and the
// field's size, so a negative length gives an empty string.
std::string used(CText f, int32_t n) {
  return std::string(f.data(), std::min(f.size(), static_cast<std::size_t>(std::max(n, 0))));
}
// Clamps as used() does, but the view borrows the caller's characters and is valid only as long as
// they are.
std::string_view part(CText t, int32_t n) {
  return std::string_view(t.data(), std::min(t.size(), static_cast<std::size_t>(std::max(n, 0))));
}
}  // namespace

void LOCQOT(CText text, const int32_t& n, int32_t& first, int32_t& last, int32_t& status) {
  std::string_view t = part(text, n);
  std::size_t open = t.find('\'');
  first = last = 0;
  if (open == std::string_view::npos) {
    status = 1;
    return;
  }
  // Set before the closing quote is looked for, so an unclosed text still reports where it opens:
  // "x 'open" gives first 3, last 0, status -1.
  first = static_cast<int32_t>(open + 1);
  for (std::size_t i = open + 1; i < t.size(); ++i) {
    if (t[i] != '\'') continue;
    // Both characters of a doubled quote are stepped over, otherwise the second would be taken for
    // the closing one.
    if (i + 1 < t.size() && t[i + 1] == '\'') {
      ++i;
      continue;
    }
    last = static_cast<int32_t>(i + 1);
    status = 0;
    return;
  }
  status = -1;
}

void RPLSTR(Text field, int32_t& n, const int32_t& first, const int32_t& last, CText text,
            const int32_t& tlen, int32_t& status) {
  std::string s = used(field, n);
  // last may be first - 1, an empty stretch: first 1 with last 0 puts the text in front of the
  // field without removing anything.
  if (first < 1 || last < first - 1 || static_cast<std::size_t>(last) > s.size()) {
    status = -1;
    return;
  }
  s.replace(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1),
            std::string(part(text, tlen)));
  // Only the copy has changed so far, so a refusal leaves both the field and n as they were.
  if (s.size() > field.size()) {
    status = -1;
    return;
  }
  Field::set(field, s);
  n = static_cast<int32_t>(s.size());
  status = 0;
}

void SQEEZE(Text field, int32_t& n, const int32_t& first, const int32_t& last) {
  std::string s = used(field, n);
  // A stretch that starts beyond the used length, or is empty, changes nothing; there is no status
  // to tell the caller.
  if (first < 1 || last < first || static_cast<std::size_t>(first) > s.size()) return;
  // A last beyond the used length is cut to it: with 7 characters used, 5 to 20 removes 5 to 7.
  std::size_t to = std::min(s.size(), static_cast<std::size_t>(last));
  s.erase(static_cast<std::size_t>(first - 1), to - static_cast<std::size_t>(first - 1));
  Field::set(field, s);
  n = static_cast<int32_t>(s.size());
}

void INSERT(Text field, int32_t& n, const int32_t& pos, CText text, const int32_t& tlen,
            int32_t& status) {
  std::string s = used(field, n);
  // The position just after the used text is allowed and appends: with 7 characters used, 8 is
  // accepted and 9 refused.
  if (pos < 1 || static_cast<std::size_t>(pos) > s.size() + 1) {
    status = -1;
    return;
  }
  s.insert(static_cast<std::size_t>(pos - 1), std::string(part(text, tlen)));
  if (s.size() > field.size()) {
    status = -1;
    return;
  }
  Field::set(field, s);
  n = static_cast<int32_t>(s.size());
  status = 0;
}

int32_t WCHK(CText text, const int32_t& pos, CText word, const int32_t& wlen) {
  std::string_view w = part(word, wlen);
  if (pos < 1 || w.empty()) return 1;
  std::string_view t(text.data(), text.size());
  // A word that would run past the end of the text meets a shorter piece and so compares unequal.
  return t.substr(static_cast<std::size_t>(pos - 1)).substr(0, w.size()) == w ? 0 : 1;
}

int32_t WIDX(CText text, const int32_t& n, CText word, const int32_t& wlen) {
  std::string_view w = part(word, wlen);
  // find() would place an empty word at offset 0, which would be reported as position 1, so it is
  // answered as absent first.
  if (w.empty()) return 0;
  std::size_t at = part(text, n).find(w);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

void GETENVIRON(CText name, Text value) {
  std::string n = Field::str(name);
  auto v = QUOR_getenv(n.c_str());
  if (!v) {
    // toupper needs a value in unsigned char range; a plain char above 127 may be negative.
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    v = QUOR_getenv(n.c_str());
  }
  Field::set(value, v ? *v : std::string());
}
