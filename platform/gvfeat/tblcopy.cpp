// A copy defines the target from the source as its template and copies the rows one by one;
// a failure part-way erases the target, so no half-copied table is left.
#include "platform/gvfeat/tblcopy.h"

#include <string>
#include <vector>

#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"

using namespace gvfeat;

namespace {
// A blank user means GAV. TBLRNF and TBLFUL both go through here, so they settle on the same owner
// for the same input.
std::string userOf(CText user) {
  std::string u = upper(trimmed(user));
  return u.empty() ? "GAV" : u;
}
}  // namespace

void CPYINF(CText source, CText target, int32_t& status) {
  Chars<128> sd, td;
  Chars<8> su, tu;
  Chars<32> st, tt;
  int32_t s1 = 0, s2 = 0;
  TBLPTH(source, sd, su, st, s1);
  TBLPTH(target, td, tu, tt, s2);
  if (s1 != 0 || s2 != 0) {
    status = -1;
    return;
  }
  int32_t exists = 0;
  // Here 0 means the target was found, so a copy never overwrites a table.
  TBLEXF(tt, td, tu, exists);
  if (exists == 0) {
    status = -2;
    return;
  }
  int32_t h = 0, count = 0, reclen = 0, open = 0;
  TBLOPN(st, sd, su, 1, h, count, reclen, open);
  if (open != 0) {
    status = -1;
    return;
  }
  int32_t g = 0, def = 0;
  TBLDEF(tt, td, tu, h, g, def);
  // The source is already open, so it must be closed on this way out too. A -1 from TBLDEF is
  // passed on as -2, other failures as -3.
  if (def != 0) {
    TBLCLS(h);
    status = def == -1 ? -2 : -3;
    return;
  }
  // At least one byte, so that a record length of 0 still gives a real buffer.
  std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
  bool ok = true;
  for (int32_t r = 1; r <= count && ok; ++r) {
    int32_t rs = 0;
    TBLGET(h, r, Text(row.data(), row.size()), rs);
    if (rs == 0) TBLPUT(g, r, CText(row.data(), row.size()), rs);
    ok = rs == 0;
  }
  // Both tables are closed before a failed target is erased.
  TBLCLS(h);
  TBLCLS(g);
  if (!ok) {
    int32_t es = 0, mode = 0;
    TBLERS(tt, td, tu, mode, es);
  }
  status = ok ? 0 : -3;
}

void TBLRNF(CText oldName, CText newName, CText dirf, CText user, int32_t& status) {
  std::string dir = gvTabloDir(Field::view(dirf)), from = upper(trimmed(oldName)), to = upper(trimmed(newName));
  std::string u = userOf(user);
  if (to.empty() || to.size() > 32) {
    status = -2;
    return;
  }
  // Held until the function returns, so the reading, both lookups and the writing happen under one
  // lock.
  DirLock lock(dir, "TBLRNF");
  TabloDir d;
  if (!readTabloDir(dir, d, "TBLRNF")) {
    status = -2;
    return;
  }
  int i = findEntry(d, from, u);
  if (i < 0) {
    status = -1;
    return;
  }
  // A new name that differs from the old only in case also ends here, since both are upper-cased.
  if (findEntry(d, to, u) >= 0) {
    status = -2;
    return;
  }
  d.entries[static_cast<std::size_t>(i)].name = to;
  status = writeTabloDir(std::move(d)) ? 0 : -2;
}

void TBLFUL(CText dir, CText user, CText table, Text full) {
  std::string f = gvTabloDir(Field::view(dir)) + "!" + userOf(user) + "!" + upper(trimmed(table));
  Field::set(full, f);
}
