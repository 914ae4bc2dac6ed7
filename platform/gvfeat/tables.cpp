// TABLO tables of a coverage's feature classes, and whole-table operations: copying rows and
// item definitions, listing, renaming and erasing by class. Names come from TBLGAV and TBLCOV.
#include <algorithm>
#include <cstring>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/wildcard.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/tabdir.h"

using namespace gvfeat;

namespace {
struct Loc {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix, name;
};
// The order matters: TBLGAV derives the prefix from the coverage, and TBLCOV then builds the table
// name from that prefix.
Loc locate(CText cov, int32_t cls, CText sub) {
  Loc l;
  TBLGAV(cov, l.dir, l.user, l.prefix);
  TBLCOV(l.prefix, cls, sub, l.name);
  return l;
}
// The name must be at least as long as the prefix, or substr throws; TBLMAT passes names that
// isTableOf has already matched. With prefix "ONE", "ONE.AAT" leaves ".AAT" and is a class table,
// while "ONE.ACODE" leaves ".ACODE" and is not.
bool isClassTable(const std::string& name, const std::string& prefix) {
  std::string s = upper(name).substr(prefix.size());
  // The tic and boundary tables describe the coverage's own tics and box: another coverage keeps
  // its own, so they are never copied under its prefix.
  return s == ".PAT" || s == ".AAT" || s == ".NAT" || s.starts_with(".TAT") || s.starts_with(".PAT") ||
         s == ".TIC" || s == ".BND";
}
// Renames a table within its directory: 0, -1 no such table, -2 the new name exists or failed.
int renameTable(const std::string& dir, const std::string& from, const std::string& to) {
  // Taken before the directory is read and held until the return, so the lookup, the test for a
  // duplicate and the write form one step for others that use this lock.
  DirLock lock(dir, "TBLRST");
  TabloDir d;
  if (!readTabloDir(dir, d, "TBLRST")) return -2;
  int i = findEntry(d, from, "GAV");
  if (i < 0) return -1;
  // An unchanged name ends here too: the entry finds itself and the result is -2.
  if (findEntry(d, to, "GAV") >= 0) return -2;
  d.entries[static_cast<std::size_t>(i)].name = upper(to);
  return writeTabloDir(std::move(d)) ? 0 : -2;
}
// Ordinary items come first, then redefined ones, each group in definition order: BLOCK, W1
// (redefined), AREA gives BLOCK, AREA, W1. IRDITM and ITMALL both number items this way. The
// pointers lead into t.items and hold only while that list is unchanged.
std::vector<const TblItemDef*> ordered(const TableData& t) {
  std::vector<const TblItemDef*> v;
  for (const auto& it : t.items)
    if (!it.redefined) v.push_back(&it);
  for (const auto& it : t.items)
    if (it.redefined) v.push_back(&it);
  return v;
}
// Copies a class table of one coverage to another, with the items named after the coverage.
int copyClassTable(CText in, CText out, int32_t cls, CText sub) {
  Loc a = locate(in, cls, sub), b = locate(out, cls, sub);
  int32_t h = 0, count = 0, reclen = 0, st = 0, g = 0;
  // The -1 for a source that does not open differs from the -2 for a failed target, because TATCPY
  // passes over the first and stops at the second.
  TBLOPN(a.name, a.dir, a.user, 1, h, count, reclen, st);
  if (st != 0) return -1;
  tabloEnsure(b.dir.str());
  // The open source serves as the template, which gives the new table the same items before any
  // row is copied.
  TBLDEF(b.name, b.dir, b.user, h, g, st);
  if (st != 0) {
    TBLCLS(h);
    return -2;
  }
  // Rows go over before CNITEM changes item names, since TBLCPY pairs items by name when the
  // layouts differ. CNITEM reports into s2 so that it cannot replace the status of the row copy.
  TBLCPY(h, g, st);
  int32_t s2 = 0;
  CNITEM(g, in, out, s2);
  TBLCLS(h);
  TBLCLS(g);
  return st == 0 ? 0 : -2;
}
}  // namespace

void TBLREC(const int32_t& h, int32_t& count) {
  const TableData* t = tableDataOf(h);
  // A bad handle gives 0, the same answer as an empty table.
  count = t ? t->count : 0;
}

void TBLOPT(const int32_t&, const int32_t&, const int32_t&) {}

void TBLOAT(int32_t& h, CText cov, const int32_t& cls, CText sub, const int32_t& mode, int32_t& status) {
  Loc l = locate(cov, cls, sub);
  int32_t count = 0, reclen = 0;
  TBLOPN(l.name, l.dir, l.user, mode, h, count, reclen, status);
}

void TBLCAT(int32_t& h, CText cov, const int32_t& cls, CText sub, const int32_t& tmpl, int32_t& status) {
  Loc l = locate(cov, cls, sub);
  TBLDEF(l.name, l.dir, l.user, tmpl, h, status);
}

void TBLCST(int32_t& h, Text scratch, CText cov, const int32_t&, CText, const int32_t& tmpl,
            int32_t& status) {
  // Class 0 and a blank subclass are enough here because just the directory, user and prefix are
  // used; the scratch name is built below.
  Loc l = locate(cov, 0, Field::of(""));
  Field::blank(scratch);
  h = 0;
  for (int i = 1; i < 100000; ++i) {
    std::string n = l.prefix.str() + ".$SCR" + std::to_string(i);
    int32_t ex = 0;
    TBLEXF(Field::of(n), l.dir, l.user, ex);
    // TBLEXF answers 0 for a table that exists, so the loop goes on to the next number. With
    // .$SCR1 and .$SCR2 present, .$SCR3 is defined; -2 is left for the case that all 99999 are
    // taken.
    if (ex == 0) continue;
    TBLDEF(Field::of(n), l.dir, l.user, tmpl, h, status);
    if (status == 0) Field::set(scratch, n);
    return;
  }
  status = -2;
}

void TBLDAT(CText cov, const int32_t& cls, CText sub, const int32_t& mode, int32_t& status) {
  Loc l = locate(cov, cls, sub);
  int32_t ex = 0;
  TBLEXF(l.name, l.dir, l.user, ex);
  if (ex != 0) return status = -1, void();
  // Any mode but 1 is a pure existence test: 0 when the table is there, with nothing erased.
  if (mode != 1) return status = 0, void();
  TBLERS(l.name, l.dir, l.user, 1, status);
}

void TBLRST(CText scratch, CText cov, const int32_t& kind, CText sub, int32_t& status) {
  Loc l = locate(cov, kind, sub);
  // Both failures of renameTable, a missing scratch table and a target name in use, reach the
  // caller as -1.
  status = renameTable(gvTabloDir(l.dir.view()), trimmed(scratch), l.name.str()) == 0 ? 0 : -1;
}

void TBLRAT(CText cov, CText scratchSub, CText cov2, CText sub, const int32_t& kind, int32_t& status) {
  Loc s = locate(cov, kind, scratchSub), t = locate(cov2, kind, sub);
  int32_t st = 0;
  TBLERS(t.name, t.dir, t.user, 1, st);
  // renameTable edits the entries of one directory, so a scratch table cannot be moved to a
  // coverage that keeps its tables in another.
  if (gvTabloDir(s.dir.view()) != gvTabloDir(t.dir.view())) return status = -1, void();
  status = renameTable(gvTabloDir(s.dir.view()), s.name.str(), t.name.str()) == 0 ? 0 : -1;
}

void TBLMAT(CText prefix, CText dir, CText, const int32_t& capacity, Text names,
            std::span<int32_t> flags, int32_t& count, int32_t& status) {
  count = 0;
  std::string p = upper(trimmed(prefix));
  std::string d = gvTabloDir(Field::view(dir));
  if (!tabloIsDirectory(d)) return status = -1, void();
  bool ok = true;
  auto list = tableNamesWhere(d, &ok, [&](const std::string& t) { return isTableOf(t, p); });
  // Tells a directory that could not be read from one that merely has no matching table, which
  // gives count 0 and status 0.
  if (!ok) return status = -1, void();
  for (const std::string& n : list) {
    std::size_t at = static_cast<std::size_t>(count) * 32;
    // The list stops at whichever is reached first: the capacity, the room for 32-character names
    // or the end of flags. Names beyond that are dropped and the status is still 0, so a count
    // equal to the capacity may mean there were more.
    if (count >= capacity || at + 32 > names.size() || static_cast<std::size_t>(count) >= flags.size()) break;
    Field::set(names.subspan(at, 32), n);
    flags[static_cast<std::size_t>(count)] = isClassTable(n, p) ? 1 : 0;
    ++count;
  }
  status = 0;
}

void CPYNAM(CText name, CText prefix, Text newName) {
  std::string n = trimmed(name);
  // The suffix follows the last dot: a prefix may hold dots of its own ("ROADS.V2.AAT").
  std::size_t dot = n.rfind('.');
  // "ROADS.V2.AAT" with prefix "RAIL" becomes "RAIL.AAT"; a name without a dot becomes the bare
  // prefix.
  Field::set(newName, trimmed(prefix) + (dot == std::string::npos ? std::string() : n.substr(dot)));
}

// The name is found but not reserved: until the caller defines a table under it, a second call
// returns the same one. It stays blank when all numbers are taken.
void TBLTMP(CText dir, CText user, Text name) {
  for (int i = 1; i < 100000; ++i) {
    std::string n = "$TMP" + std::to_string(i);
    int32_t ex = 0;
    TBLEXF(Field::of(n), dir, user, ex);
    if (ex != 0) return Field::set(name, n);
  }
  Field::blank(name);
}

void TBLCPY(const int32_t& from, const int32_t& to, int32_t& status) {
  const TableData* a = tableDataOf(from);
  TableData* b = writableDataOf(to);
  // A table cannot be copied onto itself, because the target's rows are cleared before the
  // source's are read.
  if (!a || !b || a == b) return status = -1, void();
  std::vector<char> row(static_cast<std::size_t>(b->reclen));
  // Equal start, width and type, item by item, let whole records be copied as bytes. Names are
  // left out of the test, so items that differ in name alone still take this path.
  bool same = a->reclen == b->reclen && a->items.size() == b->items.size();
  for (std::size_t i = 0; same && i < a->items.size(); ++i)
    same = a->items[i].start == b->items[i].start && a->items[i].width == b->items[i].width &&
           a->items[i].type == b->items[i].type;
  b->rows.clear();
  b->count = 0;
  std::vector<char> srcRow(static_cast<std::size_t>(a->reclen));
  for (int32_t r = 0; r < a->count; ++r) {
    a->rows.read(static_cast<std::size_t>(r) * srcRow.size(), srcRow.data(), srcRow.size());
    const char* src = srcRow.data();
    if (same) {
      std::copy_n(src, a->reclen, row.begin());
    } else {
      // Different layouts: each ordinary item of the target takes the source item of its name.
      blankRow(*b, row.data());
      for (const auto& bi : b->items) {
        // A redefined item lies over bytes of ordinary items and is filled when those are.
        if (bi.redefined) continue;
        for (const auto& ai : a->items)
          if (!ai.redefined && upper(ai.name) == upper(bi.name) && ai.type == bi.type) {
            // Text may change width: 12 characters into 8 keeps the first 8, and 8 into 12 leaves
            // the last 4 as blankRow set them. A number is copied at equal width alone, since part
            // of its bytes would be another value. Starts count from 1, hence the - 1.
            int32_t w = std::min(ai.width, bi.width);
            if (ai.width == bi.width || bi.type == kTblChar)
              std::copy_n(src + ai.start - 1, w, row.data() + bi.start - 1);
          }
      }
    }
    b->rows.append(row.data(), row.size());
    b->count++;
  }
  status = 0;
}

void TBLHCP(const int32_t& from, const int32_t& to, int32_t& status) {
  const TableData* a = tableDataOf(from);
  TableData* b = writableDataOf(to);
  // The target must hold no rows, because rows stored under its old record length would be cut at
  // the wrong places under the new one.
  if (!a || !b || b->count != 0) return status = -1, void();
  b->items = a->items;
  b->reclen = a->reclen;
  b->ownEnd = -1;
  status = 0;
}

void TBLFTI(const int32_t& h, Text itemFile, int32_t& second, int32_t& chan, int32_t& count, Text,
            int32_t& status) {
  std::string dir, name, user, data;
  const TableData* t = tableDataOf(h);
  second = 0, chan = 0, count = 0;
  Field::blank(itemFile);
  if (!t || !tableIdentity(h, dir, name, user, data)) return status = -1, void();
  Field::set(itemFile, data);
  // The channel is the table handle itself, which IRDITM looks up again, so it works for as long
  // as the table is open.
  chan = h;
  // Redefined items are not counted, yet IRDITM still returns them after the ordinary ones: two
  // ordinary items and one redefined give count 2, while item 3 can be read.
  for (const auto& it : t->items) count += it.redefined ? 0 : 1;
  status = 0;
}

void IRDITM(const int32_t& chan, TblItemDef& def, Text, const int32_t& item, int32_t& status) {
  const TableData* t = tableDataOf(chan);
  if (!t) return status = -1, void();
  auto v = ordered(*t);
  if (item < 1 || static_cast<std::size_t>(item) > v.size()) return status = -1, void();
  def = *v[static_cast<std::size_t>(item - 1)];
  status = 0;
}

void ITMALL(const int32_t& h, const int32_t& max, Text names, const int32_t& namelen, int32_t& count) {
  count = 0;
  const TableData* t = tableDataOf(h);
  if (!t || namelen < 1) return;
  for (const auto* it : ordered(*t)) {
    std::size_t at = static_cast<std::size_t>(count) * static_cast<std::size_t>(namelen);
    if (count >= max || at + static_cast<std::size_t>(namelen) > names.size()) break;
    Field::set(names.subspan(at, static_cast<std::size_t>(namelen)), it->name);
    ++count;
  }
}

void ITMTST(CText cov1, CText cov2, const int32_t& cls, CText sub, int32_t& same, int32_t& status) {
  same = 0;
  int32_t a = 0, b = 0, s1 = 0, s2 = 0;
  TBLOAT(a, cov1, cls, sub, 1, s1);
  TBLOAT(b, cov2, cls, sub, 1, s2);
  if (s1 == 0 && s2 == 0) {
    const TableData *x = tableDataOf(a), *y = tableDataOf(b);
    same = x->reclen == y->reclen && x->items.size() == y->items.size();
    for (std::size_t i = 0; same && i < x->items.size(); ++i) {
      const auto &p = x->items[i], &q = y->items[i];
      same = upper(p.name) == upper(q.name) && p.type == q.type && p.width == q.width &&
             p.start == q.start && p.decimals == q.decimals && p.redefined == q.redefined;
    }
  }
  // A handle still at 0 was never opened. Closing each on its own releases the one that did open
  // when the other failed.
  if (a) TBLCLS(a);
  if (b) TBLCLS(b);
  status = s1 == 0 && s2 == 0 ? 0 : -1;
}

void CNITEM(const int32_t& h, CText in, CText out, int32_t& status) {
  TableData* t = writableDataOf(h);
  if (!t) return status = -1, void();
  std::string a = prefixOf(covOf(in)), b = prefixOf(covOf(out));
  for (auto& it : t->items) {
    std::string n = upper(it.name);
    // Only the exact names change: from ONE to TWO, "ONE-ID" becomes "TWO-ID" and "ONE#" becomes
    // "TWO#", but "ONE-IDX" stays. The result is held to 16 characters, so a prefix of up to 13
    // keeps its whole "-ID".
    if (n == a + "-ID" || n == a + "#") it.name = (b + n.substr(a.size())).substr(0, 16);
  }
  status = 0;
}

void AATCPY(CText in, CText out, int32_t& status) { status = copyClassTable(in, out, 2, Field::of("")); }
void NATCPY(CText in, CText out, Text, int32_t& status) { status = copyClassTable(in, out, 4, Field::of("")); }

void TATCPY(CText in, CText pattern, CText out, Text name, int32_t& status) {
  Field::blank(name);
  std::string dir = covOf(in);
  if (!isCoverage(dir)) return status = -1, void();
  std::string p = trimmed(pattern);
  if (p.empty()) p.push_back('*');
  // Stays -1 until one table has been copied, so a pattern that matches nothing is reported as a
  // failure.
  status = -1;
  for (const std::string& sub : listSubclasses(dir, "txt")) {
    // The subclass without a name is matched as "-", which lets a pattern pick it out; "*" takes
    // every subclass.
    if (!gvWildMatch(p, sub.empty() ? std::string("-") : sub) && p != "*") continue;
    int rc = copyClassTable(in, out, 6, Field::of(sub));
    if (rc == -2) return status = -2, void();
    if (rc == 0) {
      Loc l = locate(out, 6, Field::of(sub));
      // Set again after each copy, so the caller gets the name of the last table copied.
      Field::set(name, l.name.view());
      status = 0;
    }
  }
}
