// Windowed-menu state and page-window answers without windows.
#include "zml/sm2sys/sm2sys.h"

#include "platform/gvbase/resets.h"

Sm2Common& sm2cmn() {
  static Sm2Common s;
  return s;
}
namespace {
void sm2cmnReset() { sm2cmn().reset(); }
}  // namespace
GAV_REGISTER_RESET("sm2cmn", sm2cmnReset);

void SM2BD() { sm2cmn().reset(); }

void SM2CHK(int32_t&, int32_t&, int32_t&, int32_t&, int32_t& status) { status = 0; }
int32_t VALSM2(int32_t code) {
  switch (code) {
    case 3: return 24;
    case 4: return 80;
    default: return 0;
  }
}
void SM2TXI() {}
int32_t SM2BIG() { return 0; }
void SM2WEE(int32_t&) {}
void SM2LOW() {}
void SM2HIH() {}
void SM2TXE(int32_t& status) { status = 0; }
void SM2TXT(CText, int32_t& status) { status = 0; }
void SM2FIL(CText, int32_t& status) { status = 0; }
