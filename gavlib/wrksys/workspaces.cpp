// Workspace listing and deletion. The listing protocol is resumable: entries are numbered in
// the order the directory gives them (sorted by name), and k carries the position between calls.
#include "gavlib/wrksys/wrksys.h"

#include <algorithm>

#include "gavlib/imginf/imginf.h"
#include "gavlib/tinsys/tinsys.h"
#include "platform/gvbase/directories.h"
#include "platform/gvbase/files.h"
#include "platform/gvgridio/grids.h"
#include "platform/gvbase/names.h"
#include "platform/gvfeat/coverage.h"

namespace {
constexpr int32_t kFullPath = 0;
constexpr int32_t kDirectory = 2;

// The resumable listing shared by the four listing routines: take(entry, kind, format) says
// whether an entry is taken and may fill its format name.
template <class Take>
void listing(CText dir, bool needWorkspace, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
             Text formats, int32_t fwidth, int32_t& found, int32_t& status, Take take) {
  // Cleared before any early return, so a refused call reports no entries.
  found = 0;
  Chars<128> path;
  ANAME(dir, path, kFullPath);
  int32_t ok = 0;
  if (needWorkspace) {
    WRKEXI(path, ok);
  } else {
    int32_t st = 0;
    DEXIST(path, st);
    ok = st == 0;
  }
  if (!ok) {
    status = -1;
    return;
  }
  int32_t h = 0;
  DOPEN(path, h, status);
  if (status != 0) return;
  auto slots = [](Text a, int32_t w) {
    // A width of 0 or less gives no slots and avoids a division by zero. A partial slot at the end
    // is dropped: 100 characters at width 30 make 3 slots.
    return w > 0 ? static_cast<int32_t>(a.size() / static_cast<std::size_t>(w)) : 0;
  };
  int32_t room = std::min(slots(names, width), maxn);
  if (fwidth > 0) room = std::min(room, slots(formats, fwidth));
  Chars<256> entry;
  Chars<32> format;
  int32_t kind = 0, number = 0;
  // Room is tested before an entry is read, so a full array leaves the next entry unread and k
  // pointing at it.
  while (found < room) {
    DENTRY(h, entry, kind, status);
    if (status != 0) break;
    // Every call opens the directory afresh and counts from 1, so entries below k are read again
    // and skipped. With k at 3, entries 1 and 2 are passed, entry 3 is examined and k becomes 4. k
    // must start at 1 or more; from 0 it would lag one behind and the next call would examine an
    // entry twice.
    if (++number < k) continue;
    ++k;
    // k has already moved on, so a rejected entry is not examined again by the next call.
    if (!take(entry, kind, format)) continue;
    std::size_t at = static_cast<std::size_t>(found) * static_cast<std::size_t>(width);
    Field::set(names.subspan(at, static_cast<std::size_t>(width)), entry.view());
    if (fwidth > 0) {
      std::size_t fat = static_cast<std::size_t>(found) * static_cast<std::size_t>(fwidth);
      Field::set(formats.subspan(fat, static_cast<std::size_t>(fwidth)), format.view());
    }
    ++found;
  }
  DCLOSE(h);
  // DENTRY's -1 is the ordinary end of the directory; other codes go back to the caller, along
  // with the entries found so far.
  if (status == -1) status = 0;
}

}  // namespace

void WRKCOV(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status) {
  // Text() and a format width of 0 keep listing from bounding the count by format slots or writing
  // any.
  listing(dir, true, maxn, k, names, width, Text(), 0, found, status, [](CText e, int32_t kind, Text) {
    int32_t cov = 0;
    if (kind == kDirectory) CEXIST(e, cov);
    return cov != 0;
  });
}

void WRKTIN(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status) {
  listing(dir, false, maxn, k, names, width, Text(), 0, found, status, [](CText e, int32_t kind, Text) {
    int32_t tin = 0;
    if (kind == kDirectory) TINEXI(e, tin);
    return tin != 0;
  });
}

void WRKSTK(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status) {
  listing(dir, true, maxn, k, names, width, Text(), 0, found, status, [](CText e, int32_t kind, Text) {
    int32_t stk = 0;
    if (kind == kDirectory) STKEXI(e, stk);
    return stk != 0;
  });
}

void WRKIMG(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width, Text formats,
            const int32_t& fwidth, int32_t& found, int32_t& status) {
  listing(dir, false, maxn, k, names, width, formats, fwidth, found, status, [](CText e, int32_t kind, Text f) {
    int32_t img = 0;
    if (kind == 1 || kind == kDirectory) IMGEXI(e, f, img);
    return img == 1;
  });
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
