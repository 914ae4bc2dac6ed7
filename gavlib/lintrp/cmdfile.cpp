// The command-file channel: while it is open, LINTRP takes every new line from the file. At the
// file's end the word END comes once, so the caller's prompt can finish; a further read fails,
// which the parsers report as end of input instead of handing END out for ever.
#include "base/afile/afile.h"
#include "gavlib/lintrp/lntstate.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/units.h"

using namespace lintrp_detail;

void LNTOPN(CText name, int32_t& status) {
  LntState& L = lnt();
  if (L.cmdOpen) LNTCLS();
  CText first = name.first(std::min<std::size_t>(name.size(), 128));
  int32_t unit = 0;
  AOPEN(unit, first, status);
  if (status != 0) {
    MESRTN(Field::of("LNTOPN"));
    NONFTL(Field::of("Unable to open command file."));
    L.cmdUnit = 0;
    return;
  }
  L.cmdUnit = unit;
  Field::set(L.cmdName, Field::view(first));
  L.cmdOpen = true;
  L.cmdEndGiven = false;
}

void LNTRDL(Text line, int32_t& status) {
  LntState& L = lnt();
  std::string record;
  int rc = L.cmdUnit != 0 ? gvUnitRead(L.cmdUnit, record) : -1;
  if (rc == 0) {
    Field::set(line, record);
    status = 0;
    return;
  }
  if (rc == 1 && !L.cmdEndGiven) {
    L.cmdEndGiven = true;
    Field::set(line, "END");
    MESRTN(Field::of("LNTRDL"));
    NONFTL(Field::of("Unexpected End-Of-File Encountered while reading INPUT file."));
    status = 0;
    return;
  }
  Field::blank(line);
  status = 1;
}

void LNTCLS() {
  LntState& L = lnt();
  if (L.cmdOpen && L.cmdUnit != 0) ACLOSE(L.cmdUnit);
  L.cmdUnit = 0;
  L.cmdOpen = false;
}

void LNTINQ(int32_t& open, Text name) {
  LntState& L = lnt();
  open = L.cmdOpen ? 1 : 0;
  if (L.cmdOpen)
    Field::set(name, Field::view(L.cmdName));
  else
    Field::blank(name);
}

void LNTOFF() { lnt().cmdOpen = false; }

void LNTFGT() {
  LntState& L = lnt();
  L.cmdOpen = false;
  L.cmdUnit = 0;
}
