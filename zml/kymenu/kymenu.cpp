// Key-menu state.
#include "zml/kymenu/kymenu.h"

KyCommon& kycmn() {
  static KyCommon k;
  return k;
}

void KYBD() { kycmn().reset(); }
