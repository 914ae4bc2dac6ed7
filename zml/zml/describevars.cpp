// Computed description variables. Only the PRJ$ family (the current ZML projection) has its
// values in this build; the other families' names are not found until their descriptions exist.
#include "zml/zml/describevars.h"

#include <array>
#include <string_view>

#include "project/projectsys/zmlproj.h"
#include "zml/zml/zmlmsg.h"

namespace {
struct PrjName {
  const char* name;
  int32_t item;
};
constexpr std::array<PrjName, 35> kPrj = {{
    {"PRJ$NAME", 1},       {"PRJ$DATUM", 2},     {"PRJ$UNITS", 3},    {"PRJ$DENSIFY", 4},
    {"PRJ$FIPSZONE", 5},   {"PRJ$FLIP", 6},      {"PRJ$FORMAT", 7},   {"PRJ$GENERALIZE", 8},
    {"PRJ$QUADRANT", 9},   {"PRJ$SPHEROID", 10}, {"PRJ$XSHIFT", 11},  {"PRJ$YSHIFT", 12},
    {"PRJ$ZONE", 13},      {"PRJ$ZUNITS", 14},   {"PRJ$SP1", 101},    {"PRJ$SP2", 102},
    {"PRJ$CM", 103},       {"PRJ$FE", 104},      {"PRJ$FN", 105},     {"PRJ$LATORIG", 106},
    {"PRJ$LONGORIG", 107}, {"PRJ$TRUELAT", 108}, {"PRJ$SCALE", 109},  {"PRJ$RADIUS", 110},
    {"PRJ$HEIGHT", 111},   {"PRJ$LONG1", 112},   {"PRJ$LAT1", 113},   {"PRJ$LONG2", 114},
    {"PRJ$LAT2", 115},     {"PRJ$AZIMUTH", 116}, {"PRJ$LONG3", 117},  {"PRJ$LAT3", 118},
    {"PRJ$VEHICLE", 119},  {"PRJ$PATH", 120},    {"PRJ$TYPE", 121},
}};
}  // namespace

void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found) {
  Field::blank(value);
  length = 0;
  found = 0;
  std::string_view n = Field::view(name);
  if (n.substr(0, 4) != "PRJ$") return;
  const PrjName* entry = nullptr;
  for (const auto& e : kPrj)
    if (n == e.name) entry = &e;
  if (!entry) return;
  if (SPJTST() == 0) {
    zmlmsgC(kZmlError, "Variable not set by previous &DESCRIBE directive");
    return;
  }
  Chars<1024> text = SPJRPT(entry->item);
  Field::set(value, text.view());
  length = static_cast<int32_t>(std::min(text.len(), value.size()));
  found = 1;
}
