// The entity collector: the groups of one entity into the shared record, up to the code-0
// group that names the next entity. Codes the record has no field for are read and dropped.
#include <algorithm>

#include "general/dxfile/dxfile.h"
#include "platform/gvbase/text.h"

DxfEntity DXFENT;

void DxfEntity::reset() {
  // A copy of one blank record: cheaper than making a blank one for every entity.
  static const DxfEntity blank{};
  *this = blank;
}

namespace {
DxGroupSource groupSource = nullptr;

void readGroup(const int32_t& source, int32_t& code, Text value, double& real, int32_t& ivalue,
               const int32_t& length, int32_t& status) {
  if (groupSource)
    groupSource(source, code, value, real, ivalue, length, status);
  else
    DXREAD(source, code, value, real, ivalue, length, status);
}

void setUpper(Text field, CText value) {
  Field::set(field, Field::view(value));
  CHRFCS(field);
}
}  // namespace

void dxSetGroupSource(DxGroupSource source) { groupSource = source; }

void DXFRD(const int32_t& source, int32_t& status) {
  DxfEntity& e = DXFENT;
  e.reset();
  const int32_t length = 255;
  for (;;) {
    int32_t code = 0, ivalue = 0;
    double real = 0.0;
    readGroup(source, code, e.group, real, ivalue, length, status);
    if (status < 0 || code == 0) return;
    CText v = e.group;
    if (code >= 10 && code <= 13) {
      e.x[static_cast<std::size_t>(code - 10)] = real;
      e.npts = std::max(e.npts, code - 9);
    } else if (code >= 20 && code <= 23) {
      e.y[static_cast<std::size_t>(code - 20)] = real;
      e.npts = std::max(e.npts, code - 19);
    } else {
      switch (code) {
        case 1: e.text.set(Field::view(v)); break;
        case 2: e.name.set(Field::view(v)); break;
        case 5: e.handle.set(Field::view(v)); break;
        case 6: setUpper(e.ltype, v); break;
        case 7: setUpper(e.style, v); break;
        case 8: setUpper(e.layer, v); break;
        case 30:
        case 38: e.elev = real; break;
        case 39: e.thick = real; break;
        case 40: e.v40 = real; break;
        case 41: e.v41 = real; break;
        case 42: e.v42 = real; break;
        case 50: e.a50 = real; break;
        case 51: e.a51 = real; break;
        case 62: e.color = ivalue; break;
        case 70: e.flags = ivalue; break;
        default: break;
      }
    }
  }
}
