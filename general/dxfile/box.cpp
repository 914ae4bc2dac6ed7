// The drawing extent: the header's $EXTMIN and $EXTMAX when both are there, else the box of the
// entities' points (an x group of code 10 to 18 directly followed by its y group).
#include <array>

#include "general/dxfile/dxfile.h"
#include "platform/gvfeat/coverage.h"

void DXBOX(const int32_t& channel, std::span<double, 4> box, int32_t& status) {
  BOXEMP(box);
  Chars<16> value;
  int32_t code = 0, ivalue = 0, st = 0;
  double real = 0;
  auto read = [&] {
    DXREAD(channel, code, value, real, ivalue, 16, st);
    return st == 0;
  };
  bool haveMin = false, haveMax = false, havePoint = false;
  while (!(haveMin && haveMax) && read()) {
    std::string_view v = value.view();
    if (v == "$EXTMIN" || v == "$EXTMAX") {
      bool isMin = v == "$EXTMIN";
      double x = 0, y = 0;
      if (!read()) break;
      x = real;
      if (!read()) break;
      y = real;
      box[isMin ? 0 : 2] = x;
      box[isMin ? 1 : 3] = y;
      (isMin ? haveMin : haveMax) = true;
      continue;
    }
    if (v != "ENTITIES") continue;
    // No complete header extent: the points of the entities make the box.
    double x = 0;
    bool pendingX = false;
    while (read()) {
      if (pendingX && code >= 20 && code <= 28) {
        std::array<double, 2> p{x, real};
        std::array<double, 4> b;
        BOXFD2(p, 1, b);
        MAXBX2(b, box);
        havePoint = true;
      }
      pendingX = code >= 10 && code <= 18;
      x = real;
    }
    break;
  }
  status = (haveMin && haveMax) || havePoint ? 0 : -1;
}
