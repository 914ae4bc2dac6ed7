// Justification of fixed-length fields; the field keeps its length, only blanks move.
#include "platform/gvbase/justify.h"

#include <algorithm>
#include <string>

void CHRJST(Text field) {
  std::string_view v = Field::view(field);
  std::size_t first = v.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    Field::blank(field);
    return;
  }
  std::string t(v.substr(first));
  Field::blank(field);
  std::size_t n = std::min(t.size(), field.size());
  std::copy_n(t.end() - static_cast<std::ptrdiff_t>(n), n, field.end() - static_cast<std::ptrdiff_t>(n));
}
