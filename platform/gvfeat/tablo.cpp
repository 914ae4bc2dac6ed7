// TABLO tables: names, the directory upkeep and the open tables. An open table is held in
// memory, read from its store when opened and written back to it when a changed table is
// closed (for the data files by rename, so a failed command leaves the table as it was before).
#include "platform/gvfeat/tablo.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/tabcodes.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablestore.h"

namespace gvfeat {

namespace {
struct OpenTable {
  std::string dir, name, user;
  std::unique_ptr<TableStore> store;  // where the items and rows are read from and written to
  TableData t;
  bool write = false, dirty = false;
  int32_t number = -1;  // the table's number in its directory (-1: a new table)
  bool oldNames = false;
  // Defined anew with its rows by one caller: the entry and the whole table are written when it
  // is closed, once, rather than empty at the definition and again at the close.
  bool pending = false;
};
constexpr std::size_t kMaxTables = 256;
constexpr int32_t kMaxGap = 100000;  // blank rows a put beyond the end may add
std::vector<std::unique_ptr<OpenTable>> g_tab;

std::string userOr(CText user) {
  std::string u = upper(trimmed(user));
  return u.empty() ? std::string("GAV") : u;
}

int32_t addHandle(std::unique_ptr<OpenTable> t) {
  for (std::size_t i = 0; i < g_tab.size(); ++i)
    if (!g_tab[i]) {
      g_tab[i] = std::move(t);
      return static_cast<int32_t>(i + 1);
    }
  if (g_tab.size() >= kMaxTables) return 0;
  g_tab.push_back(std::move(t));
  return static_cast<int32_t>(g_tab.size());
}

// Adds a directory entry and writes the table to its store; the number is the record's
// position. The entry is on disk once the caller writes the directory; on a failure d is left
// as it was. same: a data file that holds t as it would be written, of a table about to go,
// which becomes the new table's data file when both are plain data files (no write). defined:
// a table defined for its caller to fill, which its close writes: where the store allows, the
// empty table is not written now.
bool addEntry(TabloDir& d, const std::string& name, const std::string& user, const TableData& t,
              std::unique_ptr<TableStore>& store, const std::string& same = {}, bool defined = false) {
  int slot = -1;
  bool appended = false;
  for (std::size_t i = 0; i < d.entries.size(); ++i)
    if (d.entries[i].free) {
      slot = static_cast<int>(i);
      break;
    }
  if (slot < 0) {
    // The data-file field holds four digits (three in the PRE-7.0 form): no number beyond.
    if (d.entries.size() >= (d.old ? 1000u : 10000u)) return false;
    d.entries.emplace_back();
    slot = static_cast<int>(d.entries.size() - 1);
    appended = true;
  }
  DirEntry& e = d.entries[static_cast<std::size_t>(slot)];
  const DirEntry before = e;
  auto fail = [&] {
    if (appended) d.entries.pop_back();
    else d.entries[static_cast<std::size_t>(slot)] = before;
    return false;
  };
  e.raw.fill(' ');
  e.raw[kDirFreeMark] = 0;
  e.raw[kDirIndexMark] = 1;  // no index files are kept, so none is required
  e.free = false;
  e.name = upper(name);
  e.user = user;
  e.number = slot;
  std::string why;
  // The entry is in the journal before anything holds its place (a database's holder).
  if (!journalTable(d.dir, e.name, e.number)) return fail();
  if (!claimNewTable(d, e, why) || !(store = storeOf(d, e, why))) {
    reportDamage("TBLDEF", d.dir + "!" + e.name, why);
    return fail();
  }
  if (!same.empty() && store->location() == store->anchor() && linkFile(same, store->location())) return true;
  if (defined && store->writesLater(t)) return true;
  return store->write(t) || fail();
}

// Creates a directory entry and the table in its store, and writes the directory (d is done
// with after a success).
bool createEntry(TabloDir& d, const std::string& name, const std::string& user, const TableData& t,
                 std::unique_ptr<TableStore>& store, bool defined) {
  return addEntry(d, name, user, t, store, {}, defined) && writeTabloDir(std::move(d));
}

// Removes what holds an entry's rows (the entry itself is freed by the caller).
void dropStore(const TabloDir& d, const DirEntry& e) {
  std::string why;
  if (auto s = storeOf(d, e, why)) s->remove();
  else removeFile(d.dataFile(e.number));  // an external table whose path is gone: its holder
}

// Erases the live entry i of d, which is written by the caller: its store goes, and an open
// handle on it is dropped without writing it back.
void eraseEntry(TabloDir& d, int i) {
  DirEntry& e = d.entries[static_cast<std::size_t>(i)];
  std::string n = upper(e.name), u = upper(e.user);
  for (auto& t : g_tab)
    if (t && !t->pending && t->dir == d.dir && t->name == n && t->user == u) t.reset();
  dropStore(d, e);
  e.free = true;
}
}  // namespace

OpenTable* tableOf(int32_t h) {
  if (h < 1 || static_cast<std::size_t>(h) > g_tab.size()) return nullptr;
  return g_tab[static_cast<std::size_t>(h - 1)].get();
}
const TableData* tableDataOf(int32_t h) {
  OpenTable* t = tableOf(h);
  return t ? &t->t : nullptr;
}
TableData* writableDataOf(int32_t h) {
  OpenTable* t = tableOf(h);
  if (!t || !t->write) return nullptr;
  t->dirty = true;
  t->t.rowsTracked = false;  // the caller may change anything: no longer a list of rows
  t->t.changedRows.clear();
  return &t->t;
}

bool tabloIsDirectory(const std::string& dir) {
  return fileExists(dir + "/gav.dir") || fileExists(dir + "/gavdr9");
}

bool tabloEnsure(const std::string& dir) {
  std::error_code ec;
  // Only the TABLO directory itself is made: a workspace that does not exist is not invented.
  // Another command may make it at the same moment: that is no failure. What the run makes is
  // in its journal first, so that a failed run leaves neither the directory nor its file.
  bool made = false;
  if (!dirExists(dir)) {
    if (!journalNewTablo(dir, true)) return false;
    made = std::filesystem::create_directory(dir, ec);
    if (!made && !dirExists(dir)) return false;
  }
  if (tabloIsDirectory(dir)) return true;
  DirLock lock(dir, "TBLDEF");
  if (tabloIsDirectory(dir)) return true;
  if (!made && !journalNewTablo(dir, false)) return false;
  TabloDir d;
  d.dir = dir;
  d.old = !names83();
  return writeTabloDir(d);
}

namespace {
// The suffixes of a coverage's tables: the library's own, the converters' code and linkage
// tables, and the families of subclass and scratch tables that a subclass name follows.
const char* const kSuffixes[] = {"PAT",   "AAT",   "NAT",   "TIC",   "BND",  "ADD",  "PFF", "CNT",
                                 "ACODE", "PCODE", "NCODE", "XCODE", "DMRS", "STDDB", "USER"};
const char* const kFamilies[] = {"TAT", "SEC", "RAT", "PAT", "$SCR"};
}  // namespace

bool isTableSuffix(std::string_view suffix) {
  std::string s = upper(suffix);
  if (s.empty() || s.find('.') != std::string::npos) return false;
  for (const char* f : kSuffixes)
    if (s == f) return true;
  for (const char* f : kFamilies)
    if (s.starts_with(f)) return true;
  return false;
}

std::size_t longestTableSuffix() {
  std::size_t n = 0;
  for (const char* f : kSuffixes) n = std::max(n, std::string_view(f).size());
  return n;
}

bool isTableOf(const std::string& name, const std::string& prefix) {
  // Table names and prefixes are ASCII: compared in place, as most names are not the prefix's.
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const std::size_t n = prefix.size();
  if (name.size() <= n + 1 || name[n] != '.') return false;
  for (std::size_t i = 0; i < n; ++i)
    if (up(name[i]) != up(prefix[i])) return false;
  return isTableSuffix(std::string_view(name).substr(n + 1));
}

static bool hasPrefix(const std::string& name, const std::string& prefix) { return isTableOf(name, prefix); }

bool tabloDropPrefix(const std::string& dir, const std::string& prefix, std::vector<std::string>* dropped) {
  TabloDir d;
  DirLock lock(dir, "KLTABLO");
  if (!tabloIsDirectory(dir)) return true;
  if (!readTabloDir(dir, d, "KLTABLO")) return false;
  bool changed = false;
  for (auto& e : d.entries)
    if (!e.free && hasPrefix(e.name, prefix)) {
      dropStore(d, e);
      e.free = true;
      changed = true;
      if (dropped) dropped->push_back(e.name);
    }
  return !changed || writeTabloDir(std::move(d));
}

bool tabloCopyPrefix(const std::string& fromDir, const std::string& fromPrefix,
                     const std::string& toDir, const std::string& toPrefix, bool move) {
  if (!tabloIsDirectory(fromDir)) return true;
  auto view = viewTabloDir(fromDir, "CCOPY");
  if (!view) return false;
  const TabloDir& a = *view;
  bool ok = true;
  {
    // The copies go into the target directory under one lock and with one write of it.
    TabloDir b;
    DirLock lock(toDir, "CCOPY");
    if (!readTabloDir(toDir, b, "CCOPY")) return false;
    bool added = false;
    for (const auto& e : a.entries) {
      if (e.free || !hasPrefix(e.name, fromPrefix)) continue;
      TableData t;
      std::string why;
      auto from = storeOf(a, e, why);
      if (!from || !from->read(t, why)) {
        reportDamage("CCOPY", from ? from->location() : a.dataFile(e.number), why);
        ok = false;
        continue;
      }
      // Items named after the coverage follow it to its new name.
      bool renamed = false;
      for (auto& it : t.items) {
        std::string n = upper(it.name), p = upper(fromPrefix);
        if (n == p + "-ID" || n == p + "#") it.name = (toPrefix + n.substr(p.size())).substr(0, 16), renamed = true;
      }
      // A table that moves unchanged keeps its data file's bytes under the new number.
      std::string same = move && !renamed && from->location() == from->anchor() ? from->location() : std::string();
      std::string name = toPrefix + e.name.substr(fromPrefix.size());
      int old = findEntry(b, name, e.user);
      std::unique_ptr<TableStore> to;
      if (old >= 0) {
        to = storeOf(b, b.entries[static_cast<std::size_t>(old)], why);
        if (!to) reportDamage("CCOPY", b.dir + "!" + name, why);
        ok = to && to->write(t) && ok;
      } else if (addEntry(b, name, e.user, t, to, same)) {
        added = true;
      } else {
        ok = false;
      }
    }
    if (added && !writeTabloDir(std::move(b))) ok = false;
  }
  if (move && ok) tabloDropPrefix(fromDir, fromPrefix);
  return ok;
}

int dropTableEntry(const std::string& dir, const std::string& name, int32_t number) {
  TabloDir d;
  DirLock lock(dir, "JOURNAL");
  if (!tabloIsDirectory(dir)) return 0;
  if (!readTabloDir(dir, d, "JOURNAL")) return -1;
  for (auto& e : d.entries)
    if (!e.free && e.number == number && upper(e.name) == upper(name)) {
      dropStore(d, e);
      e.free = true;
      return writeTabloDir(std::move(d)) ? 1 : -1;
    }
  // A run killed after writing the table's data file and before recording its directory entry
  // leaves a data file that no entry owns: it goes when its record is free or not there yet.
  std::size_t slot = static_cast<std::size_t>(number);
  if (number < 0 || (slot < d.entries.size() && !d.entries[slot].free)) return 0;
  std::string data = d.dataFile(number);
  if (!fileExists(data)) return 0;
  return removeFile(data) ? 1 : -1;
}

void tabloCloseAll() {
  for (std::size_t i = 0; i < g_tab.size(); ++i)
    if (g_tab[i]) TBLCLS(static_cast<int32_t>(i + 1));
}
void tabloReset() {
  g_tab.clear();
  forgetParsedTabloDirs();
}

}  // namespace gvfeat

using namespace gvfeat;

std::string gvTabloDir(std::string_view dirv) {
  std::string d(dirv);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty()) d.push_back('.');
  if (tabloIsDirectory(d)) {
    journalTouch(std::filesystem::path(d).parent_path().string());
    return d;
  }
  if (dirExists(d + "/tablo")) {
    journalTouch(d);
    return d + "/tablo";
  }
  return d;
}

std::string gvTableCreateFailure(std::string_view dirv) {
  std::string d = gvTabloDir(dirv);
  return "the TABLO directory " + d + " cannot take it: " + gvCreateFailure(d + "/gav.dir");
}

void TBLGAV(CText cov, Text dir, Text user, Text prefix) {
  std::string c = covOf(cov);
  Field::set(dir, workspaceOf(c) + "/tablo");
  Field::set(user, "GAV");
  Field::set(prefix, prefixOf(c));
}

void TBLNAM(CText prefix, const int32_t& code, Text name) {
  std::string p = trimmed(prefix);
  const char* s = "";
  switch (code) {
    case kTabPoints: case kTabPolygons: s = ".PAT"; break;
    case kTabArcs: s = ".AAT"; break;
    case kTabNodes: s = ".NAT"; break;
    case kTabTics: s = ".TIC"; break;
    case kTabBoundary: s = ".BND"; break;
    case kTabAddress: s = ".ADD"; break;
    default: break;
  }
  Field::set(name, p + s);
}

void TBLCOV(CText prefix, const int32_t& cls, CText sub, Text name) {
  std::string p = trimmed(prefix), s = upper(trimmed(sub));
  std::string n;
  switch (cls) {
    case kCovAnnotation: n = ".TAT" + s; break;
    case kCovSections: n = ".SEC" + s; break;
    case kCovRoutes: n = ".RAT" + s; break;
    case kCovRegions: n = ".PAT" + s; break;
    case kCovPff: n = ".PFF"; break;
    case kCovCnt: n = ".CNT"; break;
    default: {
      Chars<32> t;
      TBLNAM(prefix, cls, t);
      Field::set(name, t.view());
      return;
    }
  }
  Field::set(name, p + n);
}

void TBLPTH(CText path, Text dir, Text user, Text table, int32_t& status) {
  std::string p = trimmed(path);
  // A name with "@" is an external table name: the archive client resolves it (call-back 1).
  if (p.find('@') != std::string::npos) {
    if (auto resolve = CALL_GetFeat<kFeatTableName>()) {
      Chars<128> d;
      Chars<32> t, db, owner, sub;
      Chars<8> u;
      int32_t st = -1;
      resolve(Field::of(p), d, u, t, db, owner, sub, st);
      if (st == 0) {
        Field::set(dir, d.view());
        Field::set(user, upper(std::string(u.view())));
        Field::set(table, t.view());
        status = 0;
        return;
      }
    }
    Field::blank(dir);
    Field::blank(user);
    Field::blank(table);
    status = -1;
    return;
  }
  std::string d = ".", u = "GAV", t;
  std::size_t b1 = p.find('!');
  if (b1 != std::string::npos) {
    d = p.substr(0, b1);
    std::string rest = p.substr(b1 + 1);
    std::size_t b2 = rest.find('!');
    if (b2 != std::string::npos) u = rest.substr(0, b2), t = rest.substr(b2 + 1);
    else t = rest;
  } else {
    std::size_t s = p.find_last_of('/');
    if (s != std::string::npos) d = s == 0 ? "/" : p.substr(0, s), t = p.substr(s + 1);
    else t = p;
  }
  Field::set(dir, gvTabloDir(d));
  Field::set(user, upper(u));
  Field::set(table, upper(t));
  status = t.empty() ? -1 : 0;
}

namespace gvfeat {
namespace {
// Makes the entry of table n of user u in dir with the items and rows of t, written to its store
// and the directory written; replace: a table of the name is erased first, with one write of
// the directory for both. The status as TBLDEF gives it.
int32_t placeTable(const std::string& dir, const std::string& n, const std::string& u, bool replace,
                   const TableData& t, std::unique_ptr<TableStore>& store, bool defined = false) {
  // The directory is read again under the lock, and the number taken, so two commands defining
  // tables at once never lose an entry or share a data file.
  DirLock lock(dir, "TBLDEF");
  TabloDir d;
  if (!readTabloDir(dir, d, "TBLDEF")) return -2;
  bool erased = false;
  if (int old = findEntry(d, n, u); old >= 0) {
    if (!replace) return -1;
    // Its store goes before the directory is written: should the run end between, the journal
    // drops the erased table's entry too.
    const DirEntry& e = d.entries[static_cast<std::size_t>(old)];
    if (!journalTable(d.dir, e.name, e.number)) return -2;
    eraseEntry(d, old);
    erased = true;
  }
  if (!createEntry(d, n, u, t, store, defined)) {
    // The table erased stays erased: its store is gone.
    if (erased) writeTabloDir(d);
    return -2;
  }
  return 0;
}

// TBLDEF: the new table is in the directory, empty, when this returns (its data file, without
// items, may wait for the close).
void defineTable(CText name, CText dirf, CText user, const int32_t& tmpl, int32_t& h, int32_t& status) {
  h = 0;
  std::string dir = gvTabloDir(Field::view(dirf)), n = upper(trimmed(name)), u = userOr(user);
  if (std::string bad = badNameCharacter(n, true); !n.empty() && !bad.empty()) {
    MESRTN(Field::of("TBLDEF"));
    MESCHR(Field::of(n));
    MESCHR(Field::of(bad));
    NONFTL("Table name %1% holds %2%, which a table name may not hold");
    status = -2;
    return;
  }
  if (n.empty() || n.size() > 32 || !tabloEnsure(dir)) {
    status = -2;
    return;
  }
  auto t = std::make_unique<OpenTable>();
  if (const TableData* src = tableDataOf(tmpl); tmpl > 0 && src) {
    t->t.items = src->items;
    t->t.reclen = src->reclen;
    t->t.ownEnd = 0;
  }
  status = placeTable(dir, n, u, false, t->t, t->store, true);
  if (status != 0) return;
  t->dir = dir, t->name = n, t->user = u, t->write = true, t->dirty = true;
  h = addHandle(std::move(t));
  status = h ? 0 : -2;
}

// Writes a changed table back (a pending one gets its entry): false, reported, when it cannot.
bool closeTable(OpenTable& t) {
  if (t.pending) return placeTable(t.dir, t.name, t.user, true, t.t, t.store) == 0;
  if (!t.write || !t.dirty) return true;
  // A table made anew whose rows streamed into their file is finished there; any other is
  // written whole.
  int streamed = t.store->commitStream(t.t);
  return streamed > 0 || (streamed == 0 && t.store->write(t.t));
}
}  // namespace

void tabloRedefine(const std::string& name, const std::string& dirv, int32_t& h, int32_t& status) {
  h = 0;
  std::string dir = gvTabloDir(dirv), n = upper(trimmed(name));
  if (n.empty() || n.size() > 32 || !tabloEnsure(dir)) {
    status = -2;
    return;
  }
  auto t = std::make_unique<OpenTable>();
  t->dir = dir, t->name = n, t->user = "GAV", t->write = true, t->dirty = true, t->pending = true;
  h = addHandle(std::move(t));
  status = h ? 0 : -2;
}

bool tabloFinish(int32_t h) {
  OpenTable* t = tableOf(h);
  if (!t) return false;
  bool ok = closeTable(*t);
  if (!ok) {
    MESRTN(Field::of("TBLCLS"));
    MESCHR(Field::of(t->name));
    NONFTL("Unable to write table %1%");
  }
  g_tab[static_cast<std::size_t>(h - 1)].reset();
  return ok;
}
}  // namespace gvfeat

void TBLDEF(CText name, CText dirf, CText user, const int32_t& tmpl, int32_t& h, int32_t& status) {
  defineTable(name, dirf, user, tmpl, h, status);
}

void TBLOPN(CText name, CText dirf, CText user, const int32_t& mode, int32_t& h, int32_t& count,
            int32_t& reclen, int32_t& status) {
  h = 0, count = 0, reclen = 0;
  std::string dir = gvTabloDir(Field::view(dirf)), n = upper(trimmed(name)), u = userOr(user);
  auto view = viewTabloDir(dir, "TBLOPN");
  if (!view) {
    status = -2;
    return;
  }
  const TabloDir& d = *view;
  int i = findEntry(d, n, u);
  if (i < 0) {
    status = -1;
    return;
  }
  auto t = std::make_unique<OpenTable>();
  const DirEntry& e = d.entries[static_cast<std::size_t>(i)];
  std::string why;
  t->store = storeOf(d, e, why);
  if (!t->store) {
    reportDamage("TBLOPN", d.dataFile(e.number), why);
    status = -2;
    return;
  }
  t->t.viewRows = mode != 2;
  if (!t->store->read(t->t, why)) {
    reportDamage("TBLOPN", t->store->location(), why);
    status = -2;
    return;
  }
  t->dir = dir, t->name = n, t->user = u, t->write = mode == 2;
  t->number = e.number, t->oldNames = d.old;
  count = t->t.count, reclen = t->t.reclen;
  h = addHandle(std::move(t));
  status = h ? 0 : -3;
}

void TBLCLS(const int32_t& h) { tabloFinish(h); }

void TBLEND() { tabloCloseAll(); }

void TBLGET(const int32_t& h, const int32_t& rec, Text buf, int32_t& status) {
  OpenTable* t = tableOf(h);
  if (!t || buf.size() < static_cast<std::size_t>(t->t.reclen)) {
    status = -1;
    return;
  }
  if (rec < 1 || rec > t->t.count) {
    status = -2;
    return;
  }
  std::size_t at = static_cast<std::size_t>(rec - 1) * static_cast<std::size_t>(t->t.reclen);
  t->t.rows.read(at, buf.data(), static_cast<std::size_t>(t->t.reclen));
  status = 0;
}

void gvfeat::blankRow(const TableData& t, char* row) {
  std::fill(row, row + t.reclen, ' ');
  for (const auto& it : t.items)
    if (!it.redefined && (it.type == kTblBin || it.type == kTblFloat))
      std::fill(row + it.start - 1, row + it.start - 1 + it.width, '\0');
}

void TBLPUT(const int32_t& h, const int32_t& rec, CText buf, int32_t& status) {
  OpenTable* t = tableOf(h);
  if (!t || !t->write || buf.size() < static_cast<std::size_t>(t->t.reclen)) {
    status = -1;
    return;
  }
  // A number far beyond the end is a caller's fault, not a wish for a million blank rows.
  if (rec < 1 || rec - t->t.count > kMaxGap) {
    status = -2;
    return;
  }
  std::size_t len = static_cast<std::size_t>(t->t.reclen);
  // A record beyond the end is reached through blank rows, so numbers stay record numbers.
  if (t->t.count < rec) {
    // The first rows of a table defined in this run go straight into its file.
    if (t->store && t->number < 0 && t->t.count == 0) t->store->beginStream(t->t);
    if (t->t.count < rec - 1) {
      std::vector<char> blank(len);
      blankRow(t->t, blank.data());
      while (t->t.count < rec - 1) {
        t->t.rows.append(blank.data(), len);
        t->t.count++;
      }
    }
    // The record itself goes on the end as it is.
    t->t.rows.append(buf.data(), len);
    t->t.count++;
  } else {
    t->t.rows.write(static_cast<std::size_t>(rec - 1) * len, buf.data(), len);
    if (t->t.rowsTracked) t->t.changedRows.push_back(rec - 1);
  }
  t->dirty = true;
  status = 0;
}

void TBLIBF(const int32_t& h, Text buf, const int32_t& size, int32_t& status) {
  OpenTable* t = tableOf(h);
  std::size_t n = std::min(buf.size(), static_cast<std::size_t>(std::max<int32_t>(size, 0)));
  if (!t || n < static_cast<std::size_t>(t->t.reclen)) {
    status = -1;
    return;
  }
  blankRow(t->t, buf.data());
  std::fill(buf.begin() + t->t.reclen, buf.begin() + static_cast<std::ptrdiff_t>(n), ' ');
  status = 0;
}

void TBLEX2(const int32_t& h, CText item, TblItem& info, int32_t& code) {
  info = TblItem();
  code = 0;
  const TableData* t = tableDataOf(h);
  if (!t) return;
  std::string n = upper(trimmed(item));
  for (const auto& it : t->items)
    if (upper(it.name) == n) {
      info.start = it.start, info.width = it.width, info.type = it.type;
      info.decimals = it.decimals, info.outWidth = it.outWidth;
      info.code = code = (it.redefined ? 2 : 1) + (itemIndexMarked(h, it.name) ? 100 : 0);
      return;
    }
}

void TBLEXI(const int32_t& h, CText item, TblItem& info, int32_t& exists) {
  int32_t code = 0;
  TBLEX2(h, item, info, code);
  exists = code ? 1 : 0;
}

void TBLEXF(CText name, CText dirf, CText user, int32_t& status) {
  std::string dir = gvTabloDir(Field::view(dirf));
  auto d = viewTabloDir(dir, "TBLEXF");
  status = d && findEntry(*d, upper(trimmed(name)), userOr(user)) >= 0 ? 0 : -1;
}

void TBLERS(CText name, CText dirf, CText user, const int32_t&, int32_t& status) {
  std::string dir = gvTabloDir(Field::view(dirf)), n = upper(trimmed(name)), u = userOr(user);
  DirLock lock(dir, "TBLERS");
  TabloDir d;
  if (!readTabloDir(dir, d, "TBLERS")) {
    status = -2;
    return;
  }
  int i = findEntry(d, n, u);
  if (i < 0) {
    status = -1;
    return;
  }
  eraseEntry(d, i);
  status = writeTabloDir(std::move(d)) ? 0 : -2;
}

int32_t TBLINF(const int32_t& h, const int32_t& code) {
  if (h == 0 && code == 16) return 0;
  const TableData* t = tableDataOf(h);
  if (!t) return -1;
  switch (code) {
    case 2: return t->reclen;
    case 3: return static_cast<int32_t>(t->items.size());
    case 6: return t->count;
    default: return -1;
  }
}

std::vector<TblItemDef> gvTableItems(int32_t h) {
  const TableData* t = tableDataOf(h);
  return t ? t->items : std::vector<TblItemDef>();
}
std::string gvTableName(int32_t h) {
  OpenTable* t = tableOf(h);
  return t ? t->name : std::string();
}
std::vector<std::string> gvTableList(const std::string& dirv, bool* ok) {
  return gvfeat::tableNamesWhere(dirv, ok, nullptr);
}

std::vector<std::string> gvfeat::tableNamesWhere(const std::string& dirv, bool* ok,
                                                 const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> out;
  auto d = viewTabloDir(gvTabloDir(dirv), "gvTableList");
  if (ok) *ok = d != nullptr;
  if (!d) return out;
  for (const auto& e : d->entries)
    if (!e.free && (!keep || keep(e.name))) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

bool gvfeat::tableNumber(int32_t h, std::string& dir, int32_t& number, bool& oldNames) {
  OpenTable* t = tableOf(h);
  if (!t || t->number < 0) return false;
  dir = t->dir, number = t->number, oldNames = t->oldNames;
  return true;
}

bool gvfeat::tableIdentity(int32_t h, std::string& dir, std::string& name, std::string& user,
                           std::string& dataPath) {
  OpenTable* t = tableOf(h);
  if (!t || !t->store) return false;
  dir = t->dir, name = t->name, user = t->user, dataPath = t->store->location();
  return true;
}

void TBLXTN(const int32_t& h, CText path, int32_t& status) {
  OpenTable* t = tableOf(h);
  std::string p = trimmed(path);
  if (!t || !t->write || p.empty()) return status = -1, void();
  DirLock lock(t->dir, "TBLXTN");
  TabloDir d;
  if (!readTabloDir(t->dir, d, "TBLXTN")) return status = -2, void();
  int i = findEntry(d, t->name, t->user);
  if (i < 0) return status = -1, void();
  DirEntry& e = d.entries[static_cast<std::size_t>(i)];
  e.raw[kDirExternal] = e.raw[kDirExternal + 1] = 'X';
  // The store moves the rows (a store that cannot hold them in a file refuses), then the entry
  // is marked external.
  if (!t->store->externalize(p, t->t) || !writeTabloDir(d)) return status = -2, void();
  t->dirty = true;
  status = 0;
}

void TBLXNM(const int32_t& h, Text name, int32_t& status) {
  OpenTable* t = tableOf(h);
  Field::blank(name);
  if (!t) return status = -1, void();
  Field::set(name, t->store->anchor() + ".ndx");
  status = 0;
}
