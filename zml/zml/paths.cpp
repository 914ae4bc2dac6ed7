// Search paths: four lists of directories as string handles in the source record. A listed
// directory is expanded to a full path with its own component lower-cased; when that is not a
// directory the name as typed is tried, since directories given by the user keep their case.
#include <string>
#include <vector>

#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/tokens.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/zmlmsg.h"

namespace {
constexpr int32_t kMaxDirs = 30;
int32_t& dirSlot(int32_t kind, int32_t row) {
  return srcrec().i.pthdir[static_cast<std::size_t>(row * 4 + kind - 1)];
}
bool isDirectory(const std::string& p) {
  int32_t st = -1;
  DEXIST(Field::of(p), st);
  return st == 0;
}
}  // namespace

std::vector<std::string> srcPathDirs(int32_t kind) {
  std::vector<std::string> out;
  if (kind < 1 || kind > 4) return out;
  int32_t n = srcrec().i.pthcnt[static_cast<std::size_t>(kind - 1)];
  for (int32_t r = 0; r < n; ++r) out.push_back(strtext(dirSlot(kind, r)));
  return out;
}

void SRCPTH(const int32_t& kind, CText list, int32_t& status) {
  if (kind < 1 || kind > 4) zmlmsgC(kZmlFatal, "Invalid TYPE (SRCPTH)");
  std::vector<LineToken> tokens;
  CHRTKN(list, kMaxDirs, tokens, status);
  if (status != 0) return;
  auto& count = srcrec().i.pthcnt[static_cast<std::size_t>(kind - 1)];
  for (int32_t r = 0; r < count; ++r) {
    strrel(dirSlot(kind, r));
    dirSlot(kind, r) = 0;
  }
  count = 0;
  std::vector<std::string> dirs;
  for (const auto& t : tokens) {
    std::string typed = gvExpandName(t.text, 0);
    std::string dir = gvLowerName(typed);
    if (!isDirectory(dir)) dir = typed;
    // A tool directory named after the running program is only known at lookup.
    bool perProgram = kind == 3 && gvHasProgramPlaceholder(typed);
    if (!perProgram && !isDirectory(dir)) {
      meschrC(typed.c_str());
      zmlmsgC(kZmlWarning, "Directory %1% does not exist");
      continue;
    }
    bool seen = false;
    for (const auto& d : dirs) seen = seen || d == dir;
    if (!seen) dirs.push_back(dir);
  }
  if (kind == 3 || kind == 4) {
    for (int32_t code : kind == 3 ? std::vector<int32_t>{-32, -16} : std::vector<int32_t>{-33, -22})
      dirs.push_back(gvLowerName(gvExpandName("", code)));
  }
  for (const auto& d : dirs) {
    if (count >= 32) break;
    dirSlot(kind, count++) = strcre(Field::of(d));
  }
  status = 0;
}

void SRCNTT() { srcstore().noTerminal = 1; }
void SRCYTT() { srcstore().noTerminal = 0; }
