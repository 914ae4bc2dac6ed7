// The file line source: while a file is the source, the RDLINE and RDLINE2 call-backs read it.
// Sources nest; each RDZML restores the call-backs that the matching RDFILE replaced.
#include "platform/gvbase/rdfile.h"

#include <string>
#include <vector>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/units.h"

namespace {
struct Source {
  int32_t unit;
  BaseCbLine line1, line2;
};
std::vector<Source>& sources() {
  static std::vector<Source> s;
  return s;
}

void fromFile(std::span<char> line, int32_t& status) {
  if (sources().empty()) {
    status = 1;
    return;
  }
  std::string rec;
  int r = gvUnitRead(sources().back().unit, rec);
  if (r != 0) {
    Field::blank(line);
    status = 1;
    return;
  }
  Field::set(line, rec);
  status = 0;
}
}  // namespace

void RDFILE(CText name, const int32_t&, int32_t& status) {
  int32_t unit = 0, st = 0;
  LUNGET(unit, st);
  if (st != 0 || gvUnitOpen(unit, Field::str(name), UnitOpen::Old) != 0) {
    if (st == 0) LUNGIV(unit);
    status = -1;
    return;
  }
  sources().push_back({unit, CALL_GetBase<kBaseRdline>(), CALL_GetBase<kBaseRdline2>()});
  CALL_SetBase<kBaseRdline>(&fromFile);
  CALL_SetBase<kBaseRdline2>(&fromFile);
  status = 0;
}

void RDZML() {
  if (sources().empty()) return;
  Source s = sources().back();
  sources().pop_back();
  gvUnitClose(s.unit);
  LUNGIV(s.unit);
  CALL_SetBase<kBaseRdline>(s.line1);
  CALL_SetBase<kBaseRdline2>(s.line2);
}
