// Names are expanded with name code -17 and their own component lower-cased; where the
// lower-cased name does not exist, the name as typed is tried, since Linux names keep case.
#include "base/afile/afile.h"

#include <unistd.h>

#include <string>

#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/openfiles.h"
#include "platform/gvbase/units.h"

namespace {
constexpr int32_t kUserFile = -17;
constexpr int32_t kRead = 1;
constexpr int32_t kWrite = 2;

std::string expanded(CText name) { return gvExpandName(Field::view(name), kUserFile); }

bool isFile(const std::string& p) {
  int32_t e, d;
  MEXIST(Field::of(p), e);
  DEXIST(Field::of(p), d);
  return e == 0 && d != 0;
}

// The existing file that a name means: the lower-cased form first, then the name as typed.
std::string existing(CText name) {
  std::string typed = expanded(name);
  if (typed.empty()) return {};
  std::string lower = gvLowerName(typed);
  if (isFile(lower)) return lower;
  if (isFile(typed)) return typed;
  return {};
}

void registerFile(const std::string& path, int32_t mode, int32_t unit) {
  ISOPENFILE("AFILE", Field::of(path), mode, 0, unit);
}
}  // namespace

void AOPEN(int32_t& unit, CText name, int32_t& status) {
  status = -1;
  std::string path = existing(name);
  if (path.empty()) return;
  int32_t u, st;
  LUNGET(u, st);
  if (st != 0) return;
  if (gvUnitOpen(u, path, UnitOpen::Old) != 0) {
    LUNGIV(u);
    return;
  }
  gvUnitRewind(u);
  registerFile(path, kRead, u);
  unit = u;
  status = 0;
}

void ACREAT(int32_t& unit, CText name, int32_t& status) {
  status = -1;
  int32_t u, st;
  LUNGET(u, st);
  if (st != 0) return;
  std::string path = gvLowerName(expanded(name));
  int32_t d = -1;
  if (!path.empty()) DEXIST(Field::of(path), d);
  if (path.empty() || d == 0) {
    LUNGIV(u);
    return;
  }
  int32_t e;
  // The file is made afresh, never through what has the name (a link planted there among
  // them): an old file of the name goes first, except under an export's temporary name.
  if (!gvExportIsTemp(path)) {
    AEXIST(Field::of(path), e);
    if (e == 0) ADELET(Field::of(path), e);
  }
  if (gvUnitOpen(u, path, UnitOpen::Fresh) != 0) {
    LUNGIV(u);
    return;
  }
  SETACL(Field::of(path), st);
  if (st != 0) {
    // A file whose access rights could not be set is not left behind half made.
    gvUnitClose(u);
    ADELET(Field::of(path), e);
    LUNGIV(u);
    return;
  }
  registerFile(path, kWrite, u);
  unit = u;
  status = 0;
}

void AAPPEN(int32_t& unit, CText name, int32_t& status) {
  status = -1;
  std::string path = existing(name);
  if (path.empty() || ::access(path.c_str(), W_OK) != 0) return;
  int32_t u, st;
  LUNGET(u, st);
  if (st != 0) return;
  if (gvUnitOpen(u, path, UnitOpen::Append) != 0) {
    LUNGIV(u);
    return;
  }
  registerFile(path, kWrite, u);
  unit = u;
  status = 0;
}

void ACLOSE(int32_t unit) {
  std::string path = gvUnitName(unit);
  gvUnitClose(unit);
  ISCLOSEDFILE("AFILE", Field::of(path), unit);
  LUNGIV(unit);
}
