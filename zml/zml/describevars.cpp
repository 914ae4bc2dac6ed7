// Computed description variables. Of the families only IMG$ has a description behind it in
// this build (RPTIMG); the other prefixes are not found, silently, until their reports exist.
#include "zml/zml/describevars.h"

#include <string>
#include <string_view>

#include "general/rptcov/rptimg.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/text.h"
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
}  // namespace

void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found) {
  Field::blank(value);
  length = 0;
  found = 0;
  std::string_view n = Field::view(name);
  if (n.substr(0, 4) != "IMG$") return;
  const Name* hit = nullptr;
  for (const Name& e : kImage)
    if (n == e.name) hit = &e;
  if (!hit) return;
  if (!RPIQDS()) {
    zmlmsgC(kZmlError, "Variable not set by previous &DESCRIBE directive");
    return;
  }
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
