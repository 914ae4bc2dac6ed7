// Workspace listing and deletion. The listing protocol is resumable: entries are numbered in
// the order the directory gives them (sorted by name), and k carries the position between calls.
#include "gavlib/wrksys/wrksys.h"

#include <algorithm>

#include "platform/gvbase/directories.h"
#include "platform/gvbase/names.h"
#include "platform/gvfeat/coverage.h"

namespace {
constexpr int32_t kFullPath = 0;
constexpr int32_t kDirectory = 2;
}  // namespace

void WRKCOV(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status) {
  found = 0;
  Chars<128> path;
  ANAME(dir, path, kFullPath);
  int32_t exists = 0;
  WRKEXI(path, exists);
  if (!exists) {
    status = -1;
    return;
  }
  int32_t h = 0;
  DOPEN(path, h, status);
  if (status != 0) return;
  int32_t room = width > 0 ? static_cast<int32_t>(names.size() / static_cast<std::size_t>(width)) : 0;
  room = std::min(room, maxn);
  Chars<256> entry;
  int32_t kind = 0, number = 0;
  while (found < room) {
    DENTRY(h, entry, kind, status);
    if (status != 0) break;
    if (++number < k) continue;
    ++k;
    if (kind != kDirectory) continue;
    int32_t cov = 0;
    CEXIST(entry, cov);
    if (!cov) continue;
    std::size_t at = static_cast<std::size_t>(found) * static_cast<std::size_t>(width);
    Field::set(names.subspan(at, static_cast<std::size_t>(width)), entry.view());
    ++found;
  }
  DCLOSE(h);
  if (status == -1) status = 0;
}

void WRKDEL(CText name, int32_t& status) {
  Chars<128> path;
  ANAME(name, path, kFullPath);
  int32_t exists = 0;
  WRKEXI(path, exists);
  if (!exists) {
    status = -1;
    return;
  }
  DDELET(path, status);
}
