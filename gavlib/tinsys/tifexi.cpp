// Whether a TIN data set's file exists, by name code (75 and 88 are the two header files).
#include "gavlib/tinsys/tinsys.h"

#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"

void TIFEXI(CText name, const int32_t& code, int32_t& exists) {
  Chars<128> path;
  ANAME(name, path, code);
  int32_t status = -1;
  MEXIST(path, status);
  exists = status == 0 ? 1 : 0;
}

void TINEXI(CText name, int32_t& exists) {
  TIFEXI(name, 75, exists);
  if (exists == 0) TIFEXI(name, 88, exists);
}
