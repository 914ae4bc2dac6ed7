// Workspace creation and the current workspace. A workspace is made by giving a directory its
// TABLO directory; making one current changes the process's current directory.
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/curdir.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"
#include "platform/gvfeat/coverage.h"

namespace {
constexpr int32_t kFullPath = 0;
}  // namespace

void WRKCRE(CText name, int32_t& status) {
  Chars<128> path;
  ANAME(name, path, kFullPath);
  int32_t exists = 0;
  WRKEXI(path, exists);
  if (exists) return status = -1, void();
  int32_t missing = 0;
  DEXIST(path, missing);
  if (missing != 0) {
    DCREAT(path, status);
    if (status != 0) return;
  }
  DPUSH(path, status);
  if (status != 0) return;
  Chars<128> dummy;
  ANAME(Field::of("DUMMY"), dummy, kFullPath);
  CREIFT(dummy, status);
  DPOP();
}

void WRKSET(CText name, int32_t& status) {
  int32_t exists = 0;
  WRKEXI(name, exists);
  Chars<128> path;
  ANAME(name, path, kFullPath);
  DSET(path, status);
  if (status != 0) DSET(name, status);
  if (status != 0) return status = -2, void();
  status = exists ? 0 : -1;
}

void WRKGET(Text name) { DGET(name); }
