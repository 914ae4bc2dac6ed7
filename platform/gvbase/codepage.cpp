// The code-page class: one word of process state.
#include "platform/gvbase/codepage.h"

namespace {
int32_t& codePageClass() {
  static int32_t c = 0;
  return c;
}
}  // namespace

int32_t ceucchk() { return codePageClass(); }
void gvSetCodePageClass(int32_t cls) { codePageClass() = cls; }
