// The check that every value of a DLG record fits its field before the record is written.
#include <cstdio>
#include <string>

#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"

namespace {
// Each value is tried out by formatting it into a throwaway string and watching whether the
// overflow counter moves. The first failure stays in `first` until dlgTooWide hands it over and
// clears it; later failures do not replace it. The array forms stop at their first misfit.
struct TooWide {
  std::string field, value;
} first;

template <class T>
bool probe(const char* field, const char* edit, T v, const std::string& text) {
  int64_t before = gvFormatOverflows();
  std::string out;
  gvFormatString(out, std::string("(") + edit + ")", {v});
  if (gvFormatOverflows() == before) return true;
  if (first.field.empty()) first = {std::string(field) + " " + edit, text};
  return false;
}
}  // namespace

bool dlgFits(const char* field, const char* edit, int32_t v) {
  return probe(field, edit, v, std::to_string(v));
}

bool dlgFits(const char* field, const char* edit, double v) {
  // This text is only for the message: three decimals whatever the edit descriptor, cut at 63
  // characters for huge values.
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return probe(field, edit, v, text);
}

bool dlgFitsAll(const char* field, const char* edit, std::span<const int32_t> v) {
  for (int32_t x : v)
    if (!dlgFits(field, edit, x)) return false;
  return true;
}

bool dlgFitsAll(const char* field, const char* edit, std::span<const double> v) {
  for (double x : v)
    if (!dlgFits(field, edit, x)) return false;
  return true;
}

bool dlgTooWide(std::string& field, std::string& value) {
  if (first.field.empty()) return false;
  field = first.field;
  value = first.value;
  first = {};
  return true;
}
