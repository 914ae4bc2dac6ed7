// RPTPRJ: forwards to the interpreter's projection setter when one is registered.
#include "platform/gvbase/rptprj.h"

#include "platform/gvbase/calltab.h"

void RPTPRJ(CText name, int32_t& nameKind, int32_t& status) {
  status = 0;
  if (auto fn = CALL_GetBase<kBaseSpjSet>()) fn(name, nameKind, status);
}
