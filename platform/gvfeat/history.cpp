// History tables and historical feature files, over the table and feature-file routines.
#include "platform/gvfeat/history.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/gvbase/histnames.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"

namespace {
// A null pointer reads as an empty name. The cast to unsigned char is needed because toupper is
// undefined for negative char values other than EOF.
std::string upperOf(const char* s) {
  std::string u = s ? s : "";
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
// Cutting at 30 leaves room for the two-character suffix, so the result is at most 32 characters:
// "ROADS" gives "ROADS$H", and a 34-character name keeps its first 30.
std::string historyTable(const std::string& name) { return name.substr(0, 30) + "$H"; }

bool identity(int32_t h, std::string& dir, std::string& name, std::string& user) {
  std::string data;
  return gvfeat::tableIdentity(h, dir, name, user, data);
}

// The coverage that holds the files of the kind: the coverage itself (kind 1), or its history
// counterpart (kind 5), made when `make` is set and it is missing.
std::string kindCoverage(const char* coverage, int32_t kind, bool make) {
  // An empty result is the failure signal here, so a null or empty coverage name makes the callers
  // return -1 before they reach a feature routine.
  std::string cov = coverage ? coverage : "";
  // Every kind other than 5 is treated as the coverage itself, not just kind 1.
  if (kind != 5) return cov;
  // hstnam rewrites the name in place, hence a writable buffer instead of the string.
  char name[4096];
  std::snprintf(name, sizeof name, "%s", cov.c_str());
  if (hstnam(name, sizeof name, 0) != 0) return std::string();
  // Only creation passes make. Deleting and opening leave a missing history coverage missing and
  // let the routine they call report it.
  if (make && !cexistC(name)) {
    int32_t st = 0;
    CCREAT(Field::of(name), st);
    if (st != 0) return std::string();
  }
  return name;
}

// Shared path of the create routines: resolves the coverage for the kind, runs the caller's lambda
// on it, and folds handle and status into one number.
template <class Create>
int32_t create(const char* coverage, int32_t kind, Create make) {
  std::string cov = kindCoverage(coverage, kind, true);
  if (cov.empty()) return -1;
  int32_t h = 0, st = 0;
  make(h, Field::of(cov), st);
  // A positive status becomes -1 so that it cannot pass for a handle: 3 gives -1, while -2 stays
  // -2.
  if (st != 0) return st < 0 ? st : -1;
  return h;
}
int32_t asResult(int32_t exists) { return exists ? 1 : 0; }
}  // namespace

int32_t tblexiC(int32_t table, const char* item) {
  TblItem info;
  int32_t exists = 0;
  TBLEXI(table, Field::of(upperOf(item)), info, exists);
  return asResult(exists);
}

// The letter alone, in either case, chooses the type; typeCode has no effect, and a letter not
// listed gives a binary item just as 'B' does.
int32_t additC(int32_t table, const char* item, int32_t width, int32_t outWidth, int32_t typeCode, char letter,
               int32_t decimals) {
  int32_t type = kTblBin;
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': type = kTblChar; break;
    case 'I': type = kTblInt; break;
    case 'N': type = kTblNum; break;
    case 'F': type = kTblFloat; break;
    case 'D': type = kTblDate; break;
    default: type = kTblBin; (void)typeCode; break;
  }
  int32_t st = 0;
  TBLADI(table, 0, Field::of(upperOf(item)), Field::of(""), Field::of(""), type, width, outWidth, decimals, 4, 0, -1,
         -1, -1, -1, 0, st);
  return st == 0 ? 0 : -1;
}

// Works directly on the table's data in three steps that must agree: the item definition goes,
// later items move left, and every row is rebuilt without the columns.
int32_t dropitC(int32_t table, const char* item) {
  gvfeat::TableData* t = gvfeat::writableDataOf(table);
  if (!t) return -1;
  std::string n = upperOf(item);
  auto it = std::find_if(t->items.begin(), t->items.end(), [&](const TblItemDef& d) { return upperOf(d.name.c_str()) == n; });
  if (it == t->items.end() || it->redefined) return -1;
  // Copied out first, because the erase below invalidates the iterator and the shifting and row
  // copying still need both values.
  int32_t start = it->start, width = it->width;
  // No redefined item may overlay the columns that go.
  for (const auto& d : t->items)
    if (d.redefined && d.start < start + width && d.start + d.width > start) return -1;
  // Nothing is changed before this point, so each refusal above leaves the table as it was.
  t->items.erase(it);
  // Dropping an item at start 5 of width 4 moves the item at 9 to 5. Redefined items behind the
  // gap move too; one reaching into the gap was refused above.
  for (auto& d : t->items)
    if (d.start > start) d.start -= width;
  int32_t newlen = t->reclen - width;
  SpillBytes rows;
  std::vector<char> rec(static_cast<std::size_t>(std::max(t->reclen, 0)));
  // Starts count from 1, offsets from 0. With a 20-byte record, start 5 and width 4, head is 4 and
  // tail is 8, so each row keeps 4 + 12 = 16 bytes, the new record length.
  auto head = static_cast<std::size_t>(start - 1), tail = static_cast<std::size_t>(start - 1 + width);
  for (int32_t r = 0; r < t->count; ++r) {
    // The row number is widened before multiplying, so the offset is not limited to 32 bits.
    t->rows.read(static_cast<std::size_t>(r) * rec.size(), rec.data(), rec.size());
    rows.append(rec.data(), head);
    rows.append(rec.data() + tail, rec.size() - tail);
  }
  // Rows and record length change together, since a row is found by multiplying its number by the
  // record length.
  t->rows = std::move(rows);
  t->reclen = newlen;
  return 0;
}

// tblexfC signals a found table with 0, which is turned round here. A handle that cannot be
// identified also answers 0, the same as having no history table.
int32_t tblhaeC(int32_t table) {
  std::string dir, name, user;
  if (!identity(table, dir, name, user)) return 0;
  return tblexfC(historyTable(name).c_str(), dir.c_str(), user.c_str()) == 0 ? 1 : 0;
}
int32_t tblhfeC(int32_t table) { return tblhaeC(table); }

// A history table that already exists counts as success and is left untouched, so repeated calls
// are harmless to its rows.
int32_t tblhfaC(int32_t table, int32_t) {
  std::string dir, name, user;
  if (!identity(table, dir, name, user)) return -1;
  if (tblhaeC(table)) return 0;
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(historyTable(name)), Field::of(dir), Field::of(user), table, h, st);
  if (st != 0) return -1;
  // TBLDEF leaves the new table open; it is closed at once because callers get only a status and
  // never see this handle.
  TBLCLS(h);
  return 0;
}

int32_t tblhfdC(int32_t table, int32_t) {
  std::string dir, name, user;
  if (!identity(table, dir, name, user)) return -1;
  int32_t st = 0;
  TBLERS(Field::of(historyTable(name)), Field::of(dir), Field::of(user), 1, st);
  return st == 0 ? 0 : -1;
}

// The lambda only fits the routine's argument list to what create expects; the other create
// routines below follow the same pattern.
int32_t labcreC(const char* c, int32_t mode, int32_t kind) {
  return create(c, kind, [&](int32_t& h, CText cov, int32_t& st) { LABCRE(h, cov, mode, 1, st); });
}
int32_t arccreC(const char* c, int32_t mode, int32_t kind) {
  return create(c, kind, [&](int32_t& h, CText cov, int32_t& st) { ARCCRE(h, cov, mode, 1, st); });
}
int32_t cntcreC(const char* c, int32_t mode, int32_t kind) {
  return create(c, kind, [&](int32_t& h, CText cov, int32_t& st) { CNTCRE(h, cov, mode, 1, st); });
}
int32_t palcreC(const char* c, int32_t mode, int32_t kind) {
  return create(c, kind, [&](int32_t& h, CText cov, int32_t& st) { PALCRE(h, cov, mode, 1, st); });
}
int32_t anncreC(const char* c, const char* sub, int32_t mode, int32_t kind) {
  return create(c, kind, [&](int32_t& h, CText cov, int32_t& st) { ANNCRE(h, cov, Field::of(sub ? sub : ""), mode, 1, st); });
}
// There is no kind argument here or in rxpcreC: the fixed 1 means the file is made in the named
// coverage, never in its history counterpart.
int32_t palcre3C(const char* c, const char* sub, int32_t mode) {
  return create(c, 1, [&](int32_t& h, CText cov, int32_t& st) { PALCRE3(h, cov, Field::of(sub ? sub : ""), mode, st); });
}
int32_t rxpcreC(const char* c, const char* sub, int32_t mode) {
  return create(c, 1, [&](int32_t& h, CText cov, int32_t& st) { RXPCRE(h, cov, Field::of(sub ? sub : ""), mode, st); });
}

// The existence tests use the name as given and do not go through kindCoverage, so they never look
// in the history counterpart. A null name is passed on as a blank one.
int32_t labexiC(const char* c) { int32_t e = 0; LABEXI(Field::of(c ? c : ""), e); return asResult(e); }
int32_t arcexiC(const char* c) { int32_t e = 0; ARCEXI(Field::of(c ? c : ""), e); return asResult(e); }
int32_t cntexiC(const char* c) { int32_t e = 0; CNTEXI(Field::of(c ? c : ""), e); return asResult(e); }
int32_t palexiC(const char* c) { int32_t e = 0; PALEXI(Field::of(c ? c : ""), e); return asResult(e); }
int32_t annexiC(const char* c, const char* s) {
  int32_t e = 0;
  ANNEXI(Field::of(c ? c : ""), Field::of(s ? s : ""), e);
  return asResult(e);
}
int32_t palexi2C(const char* c, const char* s) {
  int32_t e = 0;
  PALEXI2(Field::of(c ? c : ""), Field::of(s ? s : ""), e);
  return asResult(e);
}
int32_t rxpexiC(const char* c, const char* s) {
  int32_t e = 0;
  RXPEXI(Field::of(c ? c : ""), Field::of(s ? s : ""), e);
  return asResult(e);
}

namespace {
// Counterpart of create for deletion, but the routine's status is returned unchanged. The three
// arguments keep it apart from the C library's remove, which takes one.
template <class Delete>
int32_t remove(const char* coverage, int32_t kind, Delete del) {
  std::string cov = kindCoverage(coverage, kind, false);
  if (cov.empty()) return -1;
  int32_t st = 0;
  del(Field::of(cov), st);
  return st;
}
}  // namespace

int32_t labdelC(const char* c, int32_t kind) { return remove(c, kind, [](CText cov, int32_t& st) { LABDEL(cov, st); }); }
int32_t arcdelC(const char* c, int32_t kind) { return remove(c, kind, [](CText cov, int32_t& st) { ARCDEL(cov, st); }); }
int32_t cntdelC(const char* c, int32_t kind) { return remove(c, kind, [](CText cov, int32_t& st) { CNTDEL(cov, st); }); }
// The second argument is a mode for PALDEL, although labdelC and its neighbours take the kind in
// that place: passing 5 here does not select the history coverage.
int32_t paldelC(const char* c, int32_t mode) {
  return remove(c, 1, [&](CText cov, int32_t& st) { PALDEL(cov, mode, st); });
}
int32_t anndelC(const char* c, const char* s, int32_t kind) {
  return remove(c, kind, [&](CText cov, int32_t& st) { ANNDEL(cov, Field::of(s ? s : ""), st); });
}
int32_t paldel2C(const char* c, const char* s) {
  return remove(c, 1, [&](CText cov, int32_t& st) { PALDEL2(cov, Field::of(s ? s : ""), st); });
}
int32_t rxpdelC(const char* c, const char* s) {
  return remove(c, 1, [&](CText cov, int32_t& st) { RXPDEL(cov, Field::of(s ? s : ""), st); });
}

// Opening for update does not create a missing history coverage either. The status is folded as in
// create, so a result above 0 is a handle.
int32_t labopnC(const char* coverage, int32_t mode, int32_t kind) {
  std::string cov = kindCoverage(coverage, kind, false);
  if (cov.empty()) return -1;
  int32_t h = 0, st = 0;
  LABOPN(h, Field::of(cov), mode, 1, st);
  return st == 0 ? h : (st < 0 ? st : -1);
}

// Every nonzero status becomes -1, so the end of the file and a failed read look alike to the
// caller. The record number LABRD gives is dropped.
int32_t labrdC(int32_t handle, LabelRecord& label) {
  int32_t rec = 0, st = 0;
  LABRD(handle, rec, label, st);
  return st == 0 ? 0 : -1;
}

// Handles from the create routines and from labopnC end here; a written file is put in its place
// only when its handle closes.
void featclsC(int32_t handle) { gvFeatClose(handle); }
