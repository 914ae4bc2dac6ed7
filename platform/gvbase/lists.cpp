// Keyword lookup over fixed-width entry lists. Entries never read past the list given, so a
// count larger than the list only looks at the entries that are there.
#include "platform/gvbase/lists.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
}  // namespace

void FNDLST(CText word, int32_t wordLen, CText list, int32_t entryLen, int32_t count,
            int32_t width, int32_t& index) {
  index = 0;
  if (entryLen <= 0 || count <= 0 || width <= 0) return;
  std::size_t wl = std::min(word.size(), static_cast<std::size_t>(std::max(wordLen, 0)));
  std::string w = upper(Field::view(word.first(wl)));
  if (w.size() > static_cast<std::size_t>(width)) w.resize(static_cast<std::size_t>(width));
  if (w.empty()) return;
  auto el = static_cast<std::size_t>(entryLen);
  std::size_t n = std::min(static_cast<std::size_t>(count), list.size() / el);
  std::size_t cmp = std::min(el, static_cast<std::size_t>(width));
  int32_t found = 0;
  int32_t prefixes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::string e = upper(Field::view(list.subspan(i * el, cmp)));
    if (e == w) {
      index = static_cast<int32_t>(i + 1);
      return;
    }
    if (e.compare(0, w.size(), w) == 0) {
      if (prefixes++ == 0) found = static_cast<int32_t>(i + 1);
    }
  }
  index = prefixes == 1 ? found : (prefixes > 1 ? -1 : 0);
}
