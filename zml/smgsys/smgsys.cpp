// Display class and screen-menu start; only class 1 exists until the windowed menus are built.
#include "zml/smgsys/smgsys.h"

#include "platform/gvbase/resets.h"

SmgCommon& smgcmn() {
  static SmgCommon s;
  return s;
}
namespace {
void smgcmnReset() { smgcmn().reset(); }
}  // namespace
GAV_REGISTER_RESET("smgcmn", smgcmnReset);

void SMGBD() { smgcmn().terminal.set(""); }
void SMGINI() { smgcmn().dclass = 1; }
void SMGEND() {}

void SMGQRY(CText, int32_t, CText, int32_t, Text answer, int32_t& length, int32_t& status) {
  Field::blank(answer);
  length = 0;
  status = -1;
}

void SMGMNI(int32_t&, CText, CText, const int32_t&, const int32_t&, const int32_t&,
            int32_t& status) {
  status = -10;
}
void SMGMNE(const int32_t&, const int32_t&) {}
void SMGMNA(const int32_t*, const int32_t*, CText) {}
bool SMGQON(const int32_t&) { return false; }
void SMGSYN(const int32_t&) {}
void SMGMNG(const int32_t&, const int32_t*, int32_t& picked, Text line, int32_t& length,
            int32_t& status) {
  picked = 0;
  Field::blank(line);
  length = 0;
  status = -1;
}
