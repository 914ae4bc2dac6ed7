// The code-page class: one word of process state.
#include "platform/gvbase/codepage.h"

#include "platform/gvbase/resets.h"

namespace {
int32_t& codePageClass() {
  static int32_t c = 0;
  return c;
}
void codePageReset() { codePageClass() = 0; }
}  // namespace
GAV_REGISTER_RESET("code-page class", codePageReset);

int32_t ceucchk() { return codePageClass(); }
void gvSetCodePageClass(int32_t cls) { codePageClass() = cls; }
