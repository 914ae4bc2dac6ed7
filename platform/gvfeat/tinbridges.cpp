// Bridges from NUL-terminated texts to the feature library's field routines.
#include "platform/gvfeat/tinbridges.h"

#include "platform/gvfeat/coverage.h"

int32_t creiftC(const char* name) {
  int32_t status = 0;
  CREIFT(Field::of(name ? name : ""), status);
  return status;
}
