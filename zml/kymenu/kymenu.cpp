// Key-menu state.
#include "zml/kymenu/kymenu.h"

#include "platform/gvbase/resets.h"

// Keeps the key-menu words in one static object, cleared by KYBD and by a registered reset.
KyCommon& kycmn() {
  static KyCommon k;
  return k;
}
namespace {
void kycmnReset() { kycmn().reset(); }
}  // namespace
GAV_REGISTER_RESET("kycmn", kycmnReset);

void KYBD() { kycmn().reset(); }
