// Copying and renaming a workspace. A copy keeps the source's file-name format until it is
// settled against the 8.3 switch, converting the copy when they disagree.
#include <string>

#include "gavlib/wrksys/convert.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/names83.h"
#include "platform/gvbase/treeops.h"
#include "platform/gvfeat/coverage.h"

namespace {
constexpr int32_t kFullPath = 0;

bool workspace(CText path) {
  int32_t e = 0;
  WRKEXI(path, e);
  return e != 0;
}

// DEXIST gives 0 for a directory that is there, the reverse of WRKEXI, hence the turned test.
bool existingDirectory(CText path) {
  int32_t st = 0;
  DEXIST(path, st);
  return st == 0;
}
}  // namespace

void WRKCPY(CText from, CText to, int32_t& status) {
  Chars<128> src, dst;
  ANAME(from, src, kFullPath);
  if (!workspace(src)) return status = -1, void();
  ANAME(to, dst, kFullPath);
  if (workspace(dst) || existingDirectory(dst)) return status = -2, void();
  DDCOPY(src, dst, status);
  if (status != 0) return status = -3, void();
  externalAll(dst, status);
  if (status != 0) return status = -4, void();
  std::string copy = dst.str();
  bool is83 = IS83WORKSPACE(copy + "/TEST");
  int32_t code = 0;
  // Code 0 means the copy and the switch already agree. With the switch off and an 8.3 copy the
  // code is 1, and CONVERTWORKSPACE is run on the copy, so the source keeps its names.
  if (YES83ISON() && !is83) code = 2;
  else if (!YES83ISON() && is83) code = 1;
  if (code == 0) return status = 0, void();
  int result = CONVERTWORKSPACE(code, copy.c_str());
  RESETTABLO83();
  RESET83();
  // A result of 0 is not enough, since a conversion can run to its end and still count as refused.
  status = result != 0 || !cvwLastConverted() ? -4 : 0;
}

void WRKRNM(CText from, CText to, int32_t& status) {
  Chars<128> src, dst;
  ANAME(from, src, kFullPath);
  ANAME(to, dst, kFullPath);
  if (!workspace(src) || workspace(dst) || existingDirectory(dst)) return status = -1, void();
  DRENAM(src, dst, status);
  if (status != 0) return status = -1, void();
  // The directory has moved by now, and a nonzero status from here does not move it back.
  externalAll(dst, status);
}
