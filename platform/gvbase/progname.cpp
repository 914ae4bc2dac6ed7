// The program name kept for the interpreter's prompt.
#include "platform/gvbase/progname.h"

#include "platform/gvbase/calltab.h"

namespace {
Chars<32>& kept() {
  static Chars<32> name;
  return name;
}
}  // namespace

void ZMLPRG(CText name) {
  // When a call-back is registered it takes the name and kept() is left alone; ZMLGPR chooses the
  // same way, so both use one store.
  if (auto fn = CALL_GetBase<kBaseZmlSetProgram>()) {
    fn(name);
    return;
  }
  kept().set(Field::view(name));
}

void ZMLGPR(Text name) {
  if (auto fn = CALL_GetBase<kBaseZmlGetProgram>()) {
    fn(name);
    return;
  }
  Field::set(name, kept().view());
}
