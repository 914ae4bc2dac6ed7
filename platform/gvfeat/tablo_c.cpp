// Forms of the TABLO routines for callers that pass NUL-terminated texts.
#include "platform/gvfeat/tablo.h"

int32_t tblexfC(const char* name, const char* dir, const char* user) {
  int32_t status = -1;
  if (!name || !dir || !user) return status;
  TBLEXF(Field::of(name), Field::of(dir), Field::of(user), status);
  return status;
}
