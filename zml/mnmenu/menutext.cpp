/*
 * Turns the text and reference words of menu entries into string-pool handles, with 0 for a blank
 * one, and issues limit messages with their number.
 */
#include "zml/mnmenu/menutext.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/tokens.h"
#include "zml/zml/strpool.h"

namespace {
constexpr int32_t kWidth = 32;
}  // namespace

int32_t mnTextHandle(CText text, int32_t& width) {
  std::string t(Field::view(text));
  if (!t.empty() && t[0] == '\'') {
    // The buffer is one character longer than the text; a negative n is taken as 0, since it would
    // otherwise turn into a huge size.
    std::vector<char> out(t.size() + 1, ' ');
    int32_t n = 0;
    CHRUNQ(Field::of(t), out, n);
    t.assign(out.data(), std::size_t(std::max(n, 0)));
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // Only the width is capped: a 40-character text gives width 32 but goes to the pool whole.
  width = std::min<int32_t>(int32_t(t.size()), kWidth);
  if (t.find_first_not_of(' ') == std::string::npos) {
    width = 0;
    return 0;
  }
  return strcre(Field::of(t));
}

int32_t mnReferenceHandle(CText reference) {
  std::string r(Field::view(reference));
  if (r.find_first_not_of(' ') == std::string::npos) return 0;
  Chars<128> up(r);
  CHRCAS(up);
  return strcre(up.span().first(up.len()));
}

void mnLimit(const char* templ, int32_t n) {
  MESINT(n);
  NONFTL(Field::of(templ));
}
