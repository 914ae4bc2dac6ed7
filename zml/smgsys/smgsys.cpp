// Display class and screen-menu start; only class 1 exists until the windowed menus are built.
#include "zml/smgsys/smgsys.h"

#include "platform/gvbase/resets.h"
#include "zml/smgsys/menulayer.h"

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

void SMGMNI(int32_t& menuid, CText file, CText thread, const int32_t& type, const int32_t&,
            const int32_t& force, int32_t& status) {
  menuLayer().mni(menuid, file, thread, type, force, status);
}
void SMGMNE(const int32_t& menuid, const int32_t& option) { menuLayer().mne(menuid, option); }
void SMGMNA(const int32_t* position, const int32_t* size, CText title) { menuLayer().mna(position, size, title); }
bool SMGQON(const int32_t&) { return false; }
void SMGSYN(const int32_t&) {}
void SMGMNG(const int32_t& count, const int32_t* ids, int32_t& picked, Text line, int32_t& length,
            int32_t& status) {
  menuLayer().mng(count, ids, picked, line, length, status);
}
