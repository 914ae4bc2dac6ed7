// Computed description variables. Of the families IMG$ has a description behind it in this
// build (RPTIMG) and PRJ$ the current ZML projection (SPJRPT); the other prefixes are not
// found, silently, until their reports exist.
#include "zml/zml/describevars.h"

#include <array>
#include <string>
#include <string_view>

#include "general/rptcov/rptimg.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/text.h"
#include "project/projectsys/zmlproj.h"
#include "zml/zml/zmlmsg.h"

namespace {
enum ValueKind { kInteger = 1, kDouble = 4, kText = 5 };
struct Name {
  const char* name;
  ValueKind kind;
  int32_t code;
};
constexpr Name kImage[] = {
    {"IMG$IMAGE", kText, 1},   {"IMG$FULL_IMAGE", kText, 2}, {"IMG$FORMAT", kText, 3},  {"IMG$TYPE", kText, 4},
    {"IMG$COMPRESSED", kText, 5}, {"IMG$COLORMAP", kText, 6}, {"IMG$ROTATED", kText, 7},
    {"IMG$ZMIN", kDouble, 1},  {"IMG$ZMAX", kDouble, 2},     {"IMG$MEAN", kDouble, 3},  {"IMG$STDV", kDouble, 4},
    {"IMG$XMIN", kDouble, 5},  {"IMG$YMIN", kDouble, 6},     {"IMG$XMAX", kDouble, 7},  {"IMG$YMAX", kDouble, 8},
    {"IMG$DX", kDouble, 9},    {"IMG$DY", kDouble, 10},      {"IMG$DEPTH", kInteger, 1}, {"IMG$NCOLS", kInteger, 2},
    {"IMG$NROWS", kInteger, 3}, {"IMG$NBANDS", kInteger, 4},
};
// The PRJ$ names with their SPJRPT items.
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

void notDescribed() { zmlmsgC(kZmlError, "Variable not set by previous &DESCRIBE directive"); }

void projectionVariable(std::string_view n, Text value, int32_t& length, int32_t& found) {
  const PrjName* entry = nullptr;
  for (const auto& e : kPrj)
    if (n == e.name) entry = &e;
  if (!entry) return;
  if (SPJTST() == 0) return notDescribed();
  Chars<1024> text = SPJRPT(entry->item);
  Field::set(value, text.view());
  length = static_cast<int32_t>(std::min(text.len(), value.size()));
  found = 1;
}
}  // namespace

void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found) {
  Field::blank(value);
  length = 0;
  found = 0;
  std::string_view n = Field::view(name);
  if (n.substr(0, 4) == "PRJ$") return projectionVariable(n, value, length, found);
  if (n.substr(0, 4) != "IMG$") return;
  const Name* hit = nullptr;
  for (const Name& e : kImage)
    if (n == e.name) hit = &e;
  if (!hit) return;
  if (!RPIQDS()) return notDescribed();
  switch (hit->kind) {
    case kInteger: {
      int32_t l = 0;
      CHRINT(RPIINT(hit->code), value, l);
      break;
    }
    case kDouble: CHRDBL(RPIDBL(hit->code), value); break;
    default: RPICHR(value, hit->code); break;
  }
  length = LENCHR(value);
  found = 1;
}
