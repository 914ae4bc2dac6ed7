// Form-menu pool state.
#include "zml/fmmenu/fmmenu.h"

#include "platform/gvbase/resets.h"

// Holds one shared counter block, built on first use, which both resets replace whole.
FmCommon& fmcmn() {
  static FmCommon f;
  return f;
}
namespace {
void fmcmnReset() { fmcmn().reset(); }
}  // namespace
GAV_REGISTER_RESET("fmcmn", fmcmnReset);

void FMBD() { fmcmn().reset(); }
