// The base library's datum-set selector, kept for the life of the process.
#include "platform/gvbase/prjcall.h"

namespace {
int32_t& selector() {
  static int32_t s = 0;
  return s;
}
}  // namespace

int32_t PRJ_GET_CMD1() { return selector(); }
void PRJ_SET_CMD1(int32_t s) { selector() = s; }
