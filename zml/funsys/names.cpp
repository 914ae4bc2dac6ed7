// Function names and codes through FUNTAB, both ways; abbreviations select when they are
// unambiguous.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/records.h"
#include "zml/zml/vocabulary.h"

namespace {
// The function names of the rows, sorted once: FUNTAB holds the same names once FUNBD has run.
const SortedList& functionNames() {
  static const SortedList sorted = [] {
    std::vector<std::string_view> names;
    for (const FunctionRow& r : zmlFunctionRows()) names.emplace_back(r.name);
    return SortedList(names, 12);
  }();
  return sorted;
}
}  // namespace

void FUNNDX(CText name, int32_t& code) {
  const auto& ft = funtab();
  // FUNTAB filled from the rows: the sorted names give FNDLST's answer without the scan.
  if (ft.entry[1] != 0) {
    int32_t entry = functionNames().find(Field::view(name));
    code = entry > 0 ? ft.code[static_cast<std::size_t>(entry - 1)] : entry;
    return;
  }
  std::string list;
  list.reserve(12 * FunctionTable::kEntries);
  for (const auto& nm : ft.names) list.append(nm.c.data(), 12);
  int32_t entry = 0;
  FNDLST(name, static_cast<int32_t>(Field::len(name)), Field::of(list), 12, FunctionTable::kEntries, 12, entry);
  code = entry > 0 ? ft.code[static_cast<std::size_t>(entry - 1)] : entry;
}

void FUNNAM(const int32_t& code, Text name) {
  const auto& ft = funtab();
  int32_t e = code >= 1 && code <= FunctionTable::kEntries ? ft.entry[static_cast<std::size_t>(code)] : 0;
  if (e < 1 || e > FunctionTable::kEntries) {
    Field::blank(name);
    return;
  }
  Field::set(name, ft.names[static_cast<std::size_t>(e - 1)].view());
}

int32_t funndxC(const char* name) {
  int32_t code = 0;
  std::string n = name ? name : "";
  // A name longer than any function name can match none.
  if (n.size() > 20) return 0;
  FUNNDX(Field::of(n), code);
  return code;
}

void funnamC(int32_t code, char* name) {
  if (!name) return;
  char buf[13];
  FUNNAM(code, Text(buf, 12));
  buf[12] = ' ';
  f772cee(buf, 13);
  std::memcpy(name, buf, std::strlen(buf) + 1);
}

int32_t funKeyword(const std::string& word, std::initializer_list<const char*> keywords) {
  std::size_t width = 1;
  for (const char* k : keywords) width = std::max(width, std::strlen(k));
  std::string entries;
  for (const char* k : keywords) {
    std::string e = k;
    e.resize(width, ' ');
    entries += e;
  }
  std::string w = word;
  while (!w.empty() && w.back() == ' ') w.pop_back();
  if (w.empty()) return 0;
  int32_t index = 0;
  auto wd = static_cast<int32_t>(width);
  FNDLST(Field::of(w), static_cast<int32_t>(w.size()), Field::of(entries), wd, static_cast<int32_t>(keywords.size()), wd,
         index);
  return index;
}
