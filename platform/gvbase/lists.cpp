// Keyword lookup over fixed-width entry lists. Entries never read past the list given, so a
// count larger than the list only looks at the entries that are there.
#include "platform/gvbase/lists.h"
#include "platform/gvbase/strcase.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {
using gvtext::upper;
}  // namespace

// One scan settles it: an exact entry returns at once, even after leading-part matches were seen.
// With ARCS and ARC in the list, "arc" gives 2 and "ar" gives -1.
void FNDLST(CText word, int32_t wordLen, CText list, int32_t entryLen, int32_t count,
            int32_t width, int32_t& index) {
  index = 0;
  if (entryLen <= 0 || count <= 0 || width <= 0) return;
  std::size_t wl = std::min(word.size(), static_cast<std::size_t>(std::max(wordLen, 0)));
  std::string w = upper(Field::view(word.first(wl)));
  // Entries are compared over width characters, so a longer word must be cut too: at width 4,
  // "POLYGON" still finds POLY.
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

namespace {
std::string_view significant(std::string_view s) { return Field::view(CText(s.data(), s.size())); }
}  // namespace

// Sorting loses the list position, so each name carries its 1-based index. The sort is stable,
// which keeps the first of equal entries in front for find.
SortedList::SortedList(const std::vector<std::string_view>& entries, std::size_t width) : width_(width) {
  sorted_.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    sorted_.push_back({upper(significant(entries[i].substr(0, width))), static_cast<int32_t>(i + 1)});
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Name& a, const Name& b) { return a.upper < b.upper; });
}

// All entries that the word begins lie side by side from the lower bound on, so looking at one
// more entry is enough to tell a single match from several.
int32_t SortedList::find(std::string_view word) const {
  std::string w = upper(significant(word).substr(0, width_));
  if (w.empty() || width_ == 0) return 0;
  auto from = std::lower_bound(sorted_.begin(), sorted_.end(), w, [](const Name& n, const std::string& k) { return n.upper < k; });
  if (from == sorted_.end() || from->upper.compare(0, w.size(), w) != 0) return 0;
  // Equal entries sort first among those the word begins, in list order.
  if (from->upper == w) return from->index;
  auto next = from + 1;
  return next != sorted_.end() && next->upper.compare(0, w.size(), w) == 0 ? -1 : from->index;
}
