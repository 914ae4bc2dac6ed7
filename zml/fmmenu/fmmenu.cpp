// Form-menu pool state.
#include "zml/fmmenu/fmmenu.h"

FmCommon& fmcmn() {
  static FmCommon f;
  return f;
}

void FMBD() { fmcmn().reset(); }
