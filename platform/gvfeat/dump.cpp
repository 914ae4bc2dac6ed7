// gvdump's text forms. Numbers are printed with %.15g so that the output is the same on every
// run and machine; feature files are listed in record order, subclasses and tables by name.
#include "platform/gvfeat/dump.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tablo.h"

using namespace gvfeat;

namespace {
// %.15g, as to_chars gives it (the same text, without printf's cost); -0 is written as 0.
void appendNum(std::string& s, double v, int digits = 15) {
  char b[40];
  auto r = std::to_chars(b, b + sizeof b, v == 0 ? 0.0 : v, std::chars_format::general, digits);
  s.append(b, r.ptr);
}
std::string num(double v) {
  std::string s;
  appendNum(s, v);
  return s;
}
// A data file's name: "gavNNNN.dat", or "gavNNNdat" of the old form whose directory file is
// "gavdr9"; the directory file that lists it, else null.
const char* directoryFileOf(const std::string& name) {
  auto digits = [&](std::size_t from, std::size_t n) {
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                       name.begin() + static_cast<std::ptrdiff_t>(from + n),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!name.starts_with("gav")) return nullptr;
  if (name.size() == 11 && digits(3, 4) && name.ends_with(".dat")) return "gav.dir";
  if (name.size() == 9 && digits(3, 3) && name.ends_with("dat")) return "gavdr9";
  return nullptr;
}

// What stands where a file (or, dir true, a directory) of a data set belongs.
enum class Entry { Absent, Fit, Bad };

// Nothing there (a class or a TABLO directory a data set may lack) is Absent, the kind wanted
// Fit. Anything else the readers would take for absent, or fail on, is reported, and Bad: a
// link to nothing, a directory for a file or a file for a directory, or what cannot be looked
// at (no search permission, a loop of links), with the system's reason.
Entry entryAt(const std::filesystem::path& p, bool dir) {
  namespace fs = std::filesystem;
  std::error_code ec, lec;
  fs::file_status s = fs::status(p, ec);
  if (dir ? fs::is_directory(s) : fs::is_regular_file(s)) return Entry::Fit;
  if (s.type() == fs::file_type::not_found) {
    if (!fs::is_symlink(fs::symlink_status(p, lec))) return Entry::Absent;
    reportDamage("gvdump", p.string(), "a link to nothing");
  } else if (ec) {
    MESRTN(Field::of("gvdump"));
    MESCHR(Field::of(p.string()));
    MESCHR(Field::of(ec.message()));
    NONFTL("File %1% cannot be read (%2%)");
    gvNoteInputDamage();
  } else {
    reportDamage("gvdump", p.string(),
                 dir ? "a file, not a directory" : fs::is_directory(s) ? "a directory, not a file" : "not a plain file");
  }
  return Entry::Bad;
}

// A TABLO directory that the table readers take for one without tables, though the system never
// leaves one so: anything but a directory in its place, a directory file of no record (it is
// first written with its first table) or that is no file, or data files with no directory file
// to list them (their tables are lost to every reader). Reported as damage, as a directory file
// cut short is; true then. A workspace with no TABLO directory at all, or one holding neither
// kind of file, holds coverages without tables; so does one where another run is making the
// first table (it writes the data file before the directory file, and names the TABLO
// directory in its journal first).
bool tabloDirDamaged(const std::string& tdir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (Entry e = entryAt(tdir, true); e != Entry::Fit) return e == Entry::Bad;
  for (const char* name : {"gav.dir", "gavdr9"}) {
    fs::path f = fs::path(tdir) / name;
    Entry e = entryAt(f, false);
    if (e == Entry::Absent) continue;
    if (e == Entry::Bad) return true;
    if (fs::file_size(f, ec) != 0) return false;
    reportDamage("gvdump", f.string(), "it is empty");
    return true;
  }
  const char* missing = nullptr;
  for (fs::directory_iterator it(tdir, ec), end; !ec && it != end && !missing; it.increment(ec))
    missing = directoryFileOf(it->path().filename().string());
  if (!missing || gvJournalTabloPending(tdir)) return false;
  reportDamage("gvdump", (fs::path(tdir) / missing).string(), "it is missing, but the TABLO directory holds data files");
  return true;
}

// What the readers say while a dump runs (a damaged feature file, table or TABLO directory) is
// kept for the dump's message, each line once (every table opened meets a damaged TABLO
// directory again), never written into the dump's text. A message that ends the run (a database
// that cannot be reached) is passed on at once.
class SaidLines {
 public:
  SaidLines() {
    before_ = gvSetLineSink([this](Severity sev, const std::string& line) {
      if (sev == Severity::Error || sev == Severity::Fatal) {
        if (before_) before_(sev, line);
        else gvTerminalLine(sev, line);
        return;
      }
      add(line);
    });
  }
  ~SaidLines() { gvSetLineSink(before_); }
  SaidLines(const SaidLines&) = delete;
  SaidLines& operator=(const SaidLines&) = delete;
  void add(const std::string& line) {
    if (said_.find(line + "\n") == std::string::npos) said_ += line + "\n";
  }
  const std::string& text() const { return said_; }

 private:
  LineSink before_;
  std::string said_;
};

std::string pts(const std::vector<double>& xy) {
  std::string s;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) s += "    " + num(xy[i]) + " " + num(xy[i + 1]) + "\n";
  return s;
}

// One row of a table as "ITEM=value" pairs, values trimmed.
std::string rowText(int32_t h, const std::vector<TblItemDef>& items, const std::vector<char>& row) {
  std::string s;
  for (const auto& it : items) {
    TblItem info;
    int32_t ex = 0, st = 0;
    TBLEXI(h, Field::of(it.name), info, ex);
    double v = 0;
    Chars<4096> t;
    TBLDEC(CText(row.data(), row.size()), static_cast<int32_t>(row.size()), info, v, t, st);
    std::string val = st == 0 ? trimmed(t) : std::string("?");
    s += " " + it.name + "=" + val;
  }
  return s;
}

// Every polygon of an open PAL file, its entries read page by page.
void dumpPolygons(int32_t h, const std::string& title, std::string& out, bool& bad) {
  int32_t n = 0, st = 0;
  PALREC(h, n);
  out += title + " " + std::to_string(n) + "\n";
  std::string ind = title.starts_with(" ") ? "    " : "  ";
  for (int32_t p = 1; p <= n; ++p) {
    PalRecord r;
    PALRDR(h, p, r, st);
    if (st != 0) {
      bad = true;
      return;
    }
    out += ind + "polygon " + std::to_string(p) + " box " + num(r.box[0]) + " " + num(r.box[1]) + " " +
           num(r.box[2]) + " " + num(r.box[3]) + " entries " + std::to_string(r.count) + "\n";
    for (int32_t e = 1; e <= r.count; ++e) {
      if (e > r.first - 1 + static_cast<int32_t>(r.entries.size())) {
        PALRDM(h, e, r, st);
        if (st != 0) {
          bad = true;
          return;
        }
      }
      const PalEntry& x = r.entries[static_cast<std::size_t>(e - r.first)];
      out += ind + "  " + std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]) + "\n";
    }
  }
}

// The table's text into out; -1, with why naming what failed, when a row cannot be read (the
// rows before it are in out).
int dumpTableOpen(int32_t h, int32_t count, int32_t reclen, std::string& out, std::string& why) {
  auto items = gvTableItems(h);
  out += "table " + gvTableName(h) + " items " + std::to_string(items.size()) + " reclen " +
         std::to_string(reclen) + " records " + std::to_string(count) + "\n";
  const char* types = "?DCINBF";
  for (const auto& it : items) {
    char b[160];
    std::snprintf(b, sizeof b, "  item %-16s %c %d %d %d start %d%s\n", it.name.c_str(),
                  it.type >= 1 && it.type <= 6 ? types[it.type] : '?', it.width, it.outWidth,
                  it.decimals, it.start, it.redefined ? " redefined" : "");
    out += b;
  }
  std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
  for (int32_t r = 1; r <= count; ++r) {
    int32_t st = 0;
    TBLGET(h, r, row, st);
    if (st != 0) {
      why = "damaged table " + gvTableName(h) + " (row " + std::to_string(r) + " and the rows after it cannot be read)\n";
      return -1;
    }
    out += "  row " + std::to_string(r) + ":" + rowText(h, items, row) + "\n";
  }
  return 0;
}

// A table's text into out; -1 with why naming what failed (the readers report the damage they
// meet through the line sink), -2 when the table cannot be opened.
int dumpTable(const std::string& tablodir, const std::string& name, std::string& out, std::string& why) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  // A table still in a run journal is being made, or was left half made by a dead run.
  if (gvJournalTablePending(gvTabloDir(tablodir), name)) {
    why = "incomplete table " + name + " in " + tablodir + " (the run that makes it has not finished)\n";
    return -1;
  }
  TBLOPN(Field::of(name), Field::of(tablodir), Field::of("GAV"), 1, h, count, reclen, st);
  if (st != 0) {
    why = "cannot open table " + name + " in " + tablodir + "\n";
    return -2;
  }
  int rc = dumpTableOpen(h, count, reclen, out, why);
  TBLCLS(h);
  return rc;
}
}  // namespace

int gvDumpTable(const std::string& tablodir, const std::string& name, std::string& out, std::string& err) {
  out.clear();
  SaidLines said;
  std::string why;
  int rc = dumpTable(tablodir, name, out, why);
  // A table that cannot be opened: a damaged TABLO directory is the reason, said after it.
  if (rc == -2) tabloDirDamaged(tablodir);
  err = why + said.text();
  return rc == 0 ? 0 : -1;
}

int gvDumpTable(const std::string& tablodir, const std::string& name, std::string& out) {
  std::string err;
  int rc = gvDumpTable(tablodir, name, out, err);
  if (rc != 0) out = err;
  return rc;
}

namespace {
// False, with the message in err, when the coverage is missing, or still in a run journal (being
// made, or left half made by a dead run).
bool dumpable(const std::string& path, const std::string& dir, std::string& err) {
  int32_t ex = 0;
  CEXIST(Chars<256>(dir), ex);
  if (!ex) {
    err = "no coverage " + path + "\n";
    return false;
  }
  if (gvJournalPending(dir)) {
    err = "incomplete coverage " + path + " (the run that makes it has not finished)\n";
    return false;
  }
  return true;
}

// The text of the coverage into out, false where something could not be read.
bool dumpCoverage(const std::string& dir, CText cov, std::string& out, SaidLines& said) {
  int32_t st = 0, h = 0, rec = 0, n = 0;
  int32_t type = 0;
  CTYPE(cov, type);
  out += "coverage " + std::filesystem::path(dir).filename().string() + " precision " +
         (type == 1 ? "single" : "double") + "\n";
  // A feature file of a class: anything but a file in its place is damage.
  auto misplaced = [&](std::string_view base) { return entryAt(gvCoverageFile(dir, base), false) == Entry::Bad; };
  std::array<double, 4> box;
  bool bad = misplaced("bnd");
  BOXGET(cov, box, st);
  // A damaged boundary file leaves out the boundary line only.
  bad |= st == -2;
  if (st == 0 && box[0] <= box[2]) out += "boundary " + num(box[0]) + " " + num(box[1]) + " " + num(box[2]) + " " + num(box[3]) + "\n";
  else if (!bad) out += "boundary empty\n";
  bad |= misplaced("tic");
  bad |= misplaced("dbltic");
  TICOPN(h, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    TICREC(h, n);
    out += "tics " + std::to_string(n) + "\n";
    TicRecord t;
    while (TICRD(h, rec, t, st), st == 0) out += "  tic " + std::to_string(t.id) + " " + num(t.x) + " " + num(t.y) + "\n";
    bad |= st == -2;
    TICCLS(h);
  }
  bad |= misplaced("arc");
  ARCOPN(h = 0, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    ARCREC(h, n);
    out += "arcs " + std::to_string(n) + "\n";
    ArcRecord a;
    while (ARCRD(h, rec, a, st), st == 0)
      out += "  arc " + std::to_string(rec) + " id " + std::to_string(a.id) + " nodes " + std::to_string(a.from) +
             " " + std::to_string(a.to) + " polygons " + std::to_string(a.left) + " " + std::to_string(a.right) +
             " points " + std::to_string(a.npts()) + "\n" + pts(a.xy);
    bad |= st == -2;
    ARCCLS(h);
  }
  bad |= misplaced("lab");
  LABOPN(h = 0, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    LABREC(h, n);
    out += "labels " + std::to_string(n) + "\n";
    LabelRecord l;
    while (LABRD(h, rec, l, st), st == 0)
      out += "  label " + std::to_string(rec) + " id " + std::to_string(l.id) + " polygon " + std::to_string(l.poly) +
             " at " + num(l.x) + " " + num(l.y) + " box " + num(l.box[0]) + " " + num(l.box[1]) + " " +
             num(l.box[2]) + " " + num(l.box[3]) + "\n";
    bad |= st == -2;
    LABCLS(h);
  }
  bad |= misplaced("pal");
  PALOPN(h = 0, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    dumpPolygons(h, "polygons", out, bad);
    PALCLS(h);
  }
  for (const std::string& sub : listSubclasses(dir, "txt")) {
    bad |= entryAt(gvSubclassFile(dir, sub, "txt"), false) == Entry::Bad;
    ANNOPN(h = 0, cov, Field::of(sub), 1, 1, st);
    bad |= st == -2;
    if (!h) continue;
    ANNREC(h, n);
    out += "annotation " + (sub.empty() ? std::string("(blank)") : sub) + " " + std::to_string(n) + "\n";
    AnnoRecord a;
    while (ANNRD(h, rec, a, st), st == 0) {
      out += "  anno " + std::to_string(rec) + " id " + std::to_string(a.id) + " level " + std::to_string(a.level) +
             " symbol " + std::to_string(a.symbol) + " position " + std::to_string(a.position) + " size " +
             num(a.size[0]) + " " + num(a.size[1]) + " " + num(a.size[2]) + " text \"" + a.text + "\" points " +
             std::to_string(a.nplace()) + " arrows " + std::to_string(a.narrow) + "\n" + pts(a.place) + pts(a.arrows);
    }
    bad |= st == -2;
    ANNCLS(h);
  }
  std::vector<std::string> regions;
  {
    auto a = listSubclasses(dir, "rxp"), b = listSubclasses(dir, "pal");
    regions = a;
    regions.insert(regions.end(), b.begin(), b.end());
    std::sort(regions.begin(), regions.end());
    regions.erase(std::unique(regions.begin(), regions.end()), regions.end());
  }
  for (const std::string& sub : regions) {
    bad |= entryAt(gvSubclassFile(dir, sub, "rxp"), false) == Entry::Bad;
    bad |= entryAt(gvSubclassFile(dir, sub, "pal"), false) == Entry::Bad;
    out += "region " + sub + "\n";
    RXPOPN(h = 0, cov, Field::of(sub), 1, st);
    bad |= st == -2;
    if (h) {
      RXPREC(h, n);
      out += "  pairs " + std::to_string(n) + "\n";
      RxpRecord r;
      for (int32_t i = 1; i <= n && (RXPRD(h, r, i, st), st == 0); ++i)
        out += "    region " + std::to_string(r.region) + " polygon " + std::to_string(r.poly) + "\n";
      bad |= st == -2;
      RXPCLS(h);
    }
    PALOP3(h = 0, cov, Field::of(sub), 1, st);
    bad |= st == -2;
    if (h) {
      dumpPolygons(h, "  regions", out, bad);
      PALCLS(h);
    }
  }
  Chars<128> tdir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cov, tdir, user, prefix);
  const bool tabloBad = tabloDirDamaged(tdir.str());
  bool listed = true;
  for (const std::string& t : gvTableList(tdir.str(), &listed))
    if (t.size() > prefix.len() && t.compare(0, prefix.len(), prefix.str()) == 0 && t[prefix.len()] == '.') {
      std::string why;
      const long long damage = gvInputDamageCount();
      if (dumpTable(tdir.str(), t, out, why) != 0) {
        bad = true;
        // Where the reader said what is damaged, that is the reason.
        if (gvInputDamageCount() == damage) said.add(why.substr(0, why.size() - 1));
      }
    }
  return !bad && listed && !tabloBad;
}
}  // namespace

int gvDumpCoverage(const std::string& path, std::string& out, std::string& err) {
  out.clear();
  err.clear();
  std::string dir = gvCoverageDir(path);
  Chars<256> cov(dir);
  if (!dumpable(path, dir, err)) return -1;
  SaidLines said;
  if (dumpCoverage(dir, cov, out, said)) {
    err = said.text();
    return 0;
  }
  // The reasons last: what the readers said, after the line naming the coverage.
  err = "damaged coverage " + path + " (what could not be read is left out)\n" + said.text();
  return -1;
}

int gvDumpCoverage(const std::string& path, std::string& out) {
  std::string err;
  int rc = gvDumpCoverage(path, out, err);
  if (rc != 0) out = err;
  return rc;
}

namespace {
void appendJsonText(std::string& o, std::string_view s) {
  o += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') o += '\\', o += static_cast<char>(c);
    else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      o += b;
    } else o += static_cast<char>(c);
  }
  o += '"';
}
void appendJsonNum(std::string& s, double v) {
  if (std::isfinite(v)) appendNum(s, v);
  else s += "null";
}

// The most characters of an item's text that a property takes.
constexpr std::size_t kTextMax = 4096;

// A table whose items become GeoJSON properties of the features it describes. An attribute
// table (.AAT, .PAT, .TAT) has a row per feature record; a code table (.ACODE, .PCODE, .XCODE)
// is keyed by the coverage's user id ("<COVER>-ID"), the first row of an id winning. A code
// table whose ids rise row by row (as the converters write them) is followed by a cursor, with
// no index: features asked in rising id order cost one row read each, others a binary search
// over the rows. Any other code table gets an index of (id, row) pairs sorted by id. Items
// whose names the feature already has are left out, so that each property name occurs once.
struct PropTable {
  int32_t h = 0, count = 0, reclen = 0;
  std::vector<TblItemDef> items;
  std::vector<TblItem> infos;
  std::vector<std::pair<int32_t, int32_t>> byId;
  bool keyed = false, sorted = false;
  TblItem keyInfo;
  std::vector<char> row;
  int32_t rowAt = 0;  // the row that `row` holds, 0 none
  int32_t cursor = 1, lastId = 0;
  bool asked = false;

  bool open(const std::string& dir, const std::string& name, std::vector<std::string>& taken) {
    int32_t st = 0;
    TBLOPN(Field::of(name), Field::of(dir), Field::of("GAV"), 1, h, count, reclen, st);
    if (st != 0) {
      h = 0;
      return false;
    }
    row.assign(static_cast<std::size_t>(std::max(reclen, 1)), ' ');
    for (const auto& it : gvTableItems(h)) {
      if (it.redefined || std::find(taken.begin(), taken.end(), it.name) != taken.end()) continue;
      TblItem info;
      int32_t ex = 0;
      TBLEXI(h, Field::of(it.name), info, ex);
      if (!ex) continue;
      taken.push_back(it.name);
      items.push_back(it);
      infos.push_back(info);
    }
    return true;
  }
  bool read(int32_t r) {
    if (r == rowAt) return true;
    int32_t st = 0;
    TBLGET(h, r, row, st);
    rowAt = st == 0 ? r : 0;
    return st == 0;
  }
  // The key of row r into id; false when the row cannot be read or its key is no 32-bit id.
  bool keyOf(int32_t r, int32_t& id) {
    if (!read(r)) return false;
    double v = 0;
    int32_t st = 0;
    tblItemValue(CText(row.data(), row.size()), reclen, keyInfo, v, st);
    if (st != 0 || !std::isfinite(v) || std::fabs(v) >= 2147483648.0) return false;
    id = static_cast<int32_t>(v);
    return true;
  }
  // A code table: the rows found by the value of the key item.
  bool keyBy(const std::string& key) {
    if (!h) return false;
    int32_t ex = 0;
    TBLEXI(h, Field::of(key), keyInfo, ex);
    if (!ex) return false;
    keyed = true;
    sorted = true;
    int32_t prev = 0, id = 0;
    for (int32_t r = 1; r <= count && sorted; ++r) {
      sorted = keyOf(r, id) && (r == 1 || id >= prev);
      prev = id;
    }
    if (sorted) return true;
    byId.reserve(static_cast<std::size_t>(count));
    for (int32_t r = 1; r <= count; ++r) {
      if (!read(r)) return false;
      if (keyOf(r, id)) byId.emplace_back(id, r);
    }
    std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
  }
  // The first row whose key is id in a table of rising keys, or 0.
  int32_t rowOf(int32_t id) {
    int32_t k = 0;
    if (!asked || id < lastId) {
      // Binary search for the first row whose key is not below id.
      int32_t lo = 1, hi = count + 1;
      while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (!keyOf(mid, k)) return 0;
        if (k < id) lo = mid + 1;
        else hi = mid;
      }
      cursor = lo;
    } else {
      while (cursor <= count && keyOf(cursor, k) && k < id) ++cursor;
    }
    asked = true;
    lastId = id;
    return cursor <= count && keyOf(cursor, k) && k == id ? cursor : 0;
  }
  ~PropTable() {
    if (h) TBLCLS(h);
  }
  // The properties of the feature with this record number and user id, after a comma each.
  void props(int32_t rec, int32_t id, std::string& s) {
    if (!h || items.empty()) return;
    int32_t r = rec;
    if (keyed && sorted) {
      r = rowOf(id);
    } else if (keyed) {
      auto it = std::lower_bound(byId.begin(), byId.end(), id, [](const auto& a, int32_t v) { return a.first < v; });
      if (it == byId.end() || it->first != id) return;
      r = it->second;
    }
    if (r < 1 || r > count || !read(r)) return;
    CText buf(row.data(), row.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      double v = 0;
      int32_t st = 0;
      const TblItem& info = infos[i];
      tblItemValue(buf, reclen, info, v, st);
      s += ',';
      appendJsonText(s, items[i].name);
      s += ':';
      if (st != 0) {
        s += "null";
      } else if (items[i].type == kTblChar || items[i].type == kTblDate) {
        // The item's characters as stored, without the blanks around them.
        std::string_view t = Field::view(
            CText(row.data() + info.start - 1, std::min<std::size_t>(static_cast<std::size_t>(info.width), kTextMax)));
        std::size_t b = t.find_first_not_of(' ');
        appendJsonText(s, b == std::string_view::npos ? std::string_view() : t.substr(b));
      } else if (items[i].type == kTblFloat) {
        appendReal(s, v, items[i].width == 4 ? 7 : 15);
      } else {
        appendJsonNum(s, v);
      }
    }
  }
  // A floating item's value with the digits it holds (0.12 for a single-precision 0.12, not
  // 0.119999997317791), always with a decimal point or an exponent (0.0, not 0), so that a
  // reader types the property as real whatever values a data set happens to hold.
  static void appendReal(std::string& s, double v, int digits) {
    if (!std::isfinite(v)) {
      s += "null";
      return;
    }
    std::size_t from = s.size();
    appendNum(s, v, digits);
    if (s.find_first_of(".e", from) == std::string::npos) s += ".0";
  }
};

void appendCoords(std::string& s, const std::vector<double>& xy) {
  s += '[';
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    s += i ? ",[" : "[";
    appendJsonNum(s, xy[i]);
    s += ',';
    appendJsonNum(s, xy[i + 1]);
    s += ']';
  }
  s += ']';
}
void appendPoint(std::string& s, double x, double y) {
  s += "{\"type\":\"Point\",\"coordinates\":[";
  appendJsonNum(s, x);
  s += ',';
  appendJsonNum(s, y);
  s += "]}";
}
void appendLine(std::string& s, const std::vector<double>& xy) {
  if (xy.size() < 2) s += "null";
  else if (xy.size() < 4) appendPoint(s, xy[0], xy[1]);
  else {
    s += "{\"type\":\"LineString\",\"coordinates\":";
    appendCoords(s, xy);
    s += '}';
  }
}

std::string upperWord(std::string w) {
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return w;
}

// The CRS of the coverage's projection file as an EPSG code that GDAL and QGIS know, or 0:
// UTM on NAD27 (zones 1-22), NAD83 (1-23) or WGS84 (1-60, a negative zone south) in metres,
// and geographic coordinates on those datums in decimal degrees. Without a Datum line the
// spheroid names it (Clarke 1866 NAD27, GRS 1980 NAD83, WGS 84 WGS84).
int epsgOf(const std::string& prjFile) {
  std::FILE* f = std::fopen(prjFile.c_str(), "r");
  if (!f) return 0;
  std::string proj, datum, spheroid, units;
  long zone = 0;
  bool hasZone = false;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) {
    char key[64] = "", val[128] = "";
    if (std::sscanf(buf, "%63s %127s", key, val) < 2) continue;
    std::string k = upperWord(key), v = upperWord(val);
    if (k == "PROJECTION") proj = v;
    else if (k == "DATUM") datum = v;
    else if (k == "SPHEROID") spheroid = v;
    else if (k == "UNITS") units = v;
    else if (k == "ZONE") {
      char* end = nullptr;
      zone = std::strtol(val, &end, 10);
      hasZone = end && *end == '\0';
    }
  }
  std::fclose(f);
  if (datum.empty()) {
    if (spheroid == "CLARKE1866") datum = "NAD27";
    else if (spheroid == "GRS1980" || spheroid == "GRS80") datum = "NAD83";
    else if (spheroid == "WGS84") datum = "WGS84";
  }
  if (proj == "UTM" && hasZone && (units.empty() || units == "METERS")) {
    long z = zone < 0 ? -zone : zone;
    if (datum == "NAD27" && zone >= 1 && zone <= 22) return static_cast<int>(26700 + zone);
    if (datum == "NAD83" && zone >= 1 && zone <= 23) return static_cast<int>(26900 + zone);
    if (datum == "WGS84" && z >= 1 && z <= 60) return static_cast<int>((zone < 0 ? 32700 : 32600) + z);
  }
  if (proj == "GEOGRAPHIC" && (units.empty() || units == "DD")) {
    if (datum == "NAD27") return 4267;
    if (datum == "NAD83") return 4269;
    if (datum == "WGS84") return 4326;
  }
  return 0;
}
}  // namespace

int gvDumpGeoJson(const std::string& path, const std::function<void(const std::string&)>& sink, std::string& err) {
  std::string dir = gvCoverageDir(path);
  Chars<256> cov(dir);
  int32_t st = 0, h = 0, rec = 0;
  if (!dumpable(path, dir, err)) return -1;
  // What the readers say (a damaged feature file, code table or TABLO directory) is the
  // caller's message, never a part of the GeoJSON, and the dump of a damaged one fails. Damage
  // met while a table is read is the tables'; the features' is not blamed on them.
  SaidLines said;
  Chars<128> tdir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cov, tdir, user, prefix);
  bool tablesBad = tabloDirDamaged(tdir.str());  // the tables' properties are left out
  auto tables = [&](auto&& read) {
    const long long damage = gvInputDamageCount();
    read();
    tablesBad |= gvInputDamageCount() != damage;
  };
  const std::string key = (prefix.str() + "-ID").substr(0, 16);
  std::string head = "{\"type\":\"FeatureCollection\",";
  // WGS 84 longitude and latitude are GeoJSON's own order (CRS84); the others by EPSG code.
  const std::string prj = gvCoverageFile(dir, "prj");
  std::string note;
  if (int epsg = epsgOf(prj))
    head += std::string("\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"") +
            (epsg == 4326 ? "urn:ogc:def:crs:OGC:1.3:CRS84" : "urn:ogc:def:crs:EPSG::" + std::to_string(epsg)) +
            "\"}},";
  else
    note = "note: the GeoJSON of " + path + " carries no CRS: " +
           (std::filesystem::exists(prj) ? std::string("its projection file names no UTM or geographic system on "
                                                       "NAD27, NAD83 or WGS84")
                                         : std::string("the coverage has no projection file")) +
           " (readers take the coordinates as longitude and latitude)\n";
  sink(head + "\"features\":[\n");
  // Every feature gets its place in the file as its "id", unique across the classes, which
  // GDAL takes as the feature id; the coverage's own id stays a property. A feature is built
  // in one reused buffer and handed to the sink whole.
  long long fid = 0;
  std::string f, geom;
  auto feature = [&](const std::string& props) {
    f.clear();
    if (fid) f += ",\n";
    f += "{\"type\":\"Feature\",\"id\":";
    f += std::to_string(++fid);
    f += ",\"geometry\":";
    f += geom;
    f += ",\"properties\":{";
    f += props;
    f += "}}";
    sink(f);
  };
  // The feature files it reads: anything but a file in their place is damage.
  bool bad = entryAt(gvCoverageFile(dir, "arc"), false) == Entry::Bad;
  ARCOPN(h, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    std::vector<std::string> taken{"class", "record", "id"};
    PropTable aat, acode;
    tables([&] {
      aat.open(tdir.str(), prefix.str() + ".AAT", taken);
      if (acode.open(tdir.str(), prefix.str() + ".ACODE", taken)) acode.keyBy(key);
    });
    ArcRecord a;
    std::string p;
    while (ARCRD(h, rec, a, st), st == 0) {
      p = "\"class\":\"arc\",\"record\":";
      p += std::to_string(rec);
      p += ",\"id\":";
      p += std::to_string(a.id);
      tables([&] {
        aat.props(rec, a.id, p);
        acode.props(rec, a.id, p);
      });
      geom.clear();
      appendLine(geom, a.xy);
      feature(p);
    }
    bad |= st == -2;
    ARCCLS(h);
  }
  bad |= entryAt(gvCoverageFile(dir, "lab"), false) == Entry::Bad;
  LABOPN(h = 0, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    std::vector<std::string> taken{"class", "record", "id"};
    PropTable pat, pcode, xcode;
    tables([&] {
      pat.open(tdir.str(), prefix.str() + ".PAT", taken);
      if (pcode.open(tdir.str(), prefix.str() + ".PCODE", taken)) pcode.keyBy(key);
      if (xcode.open(tdir.str(), prefix.str() + ".XCODE", taken)) xcode.keyBy(key);
    });
    LabelRecord l;
    std::string p;
    while (LABRD(h, rec, l, st), st == 0) {
      p = "\"class\":\"label\",\"record\":";
      p += std::to_string(rec);
      p += ",\"id\":";
      p += std::to_string(l.id);
      tables([&] {
        pat.props(rec, l.id, p);
        pcode.props(rec, l.id, p);
        xcode.props(rec, l.id, p);
      });
      geom.clear();
      appendPoint(geom, l.x, l.y);
      feature(p);
    }
    bad |= st == -2;
    LABCLS(h);
  }
  for (const std::string& sub : listSubclasses(dir, "txt")) {
    bad |= entryAt(gvSubclassFile(dir, sub, "txt"), false) == Entry::Bad;
    ANNOPN(h = 0, cov, Field::of(sub), 1, 1, st);
    bad |= st == -2;
    if (!h) continue;
    std::vector<std::string> taken{"class", "subclass", "record", "id", "text", "size"};
    PropTable tat;
    tables([&] { tat.open(tdir.str(), prefix.str() + ".TAT" + sub, taken); });
    AnnoRecord a;
    std::string p;
    while (ANNRD(h, rec, a, st), st == 0) {
      p = "\"class\":\"annotation\",\"subclass\":";
      appendJsonText(p, sub);
      p += ",\"record\":";
      p += std::to_string(rec);
      p += ",\"id\":";
      p += std::to_string(a.id);
      p += ",\"text\":";
      appendJsonText(p, a.text);
      p += ",\"size\":";
      appendJsonNum(p, a.size[0]);
      tables([&] { tat.props(rec, a.id, p); });
      geom.clear();
      appendLine(geom, a.place);
      feature(p);
    }
    bad |= st == -2;
    ANNCLS(h);
  }
  sink(std::string(fid ? "\n" : "") + "]}\n");
  if (!bad && !tablesBad) {
    err = said.text() + note;
    return 0;
  }
  // As in the text dump: the lines naming what is left out first, the readers' reasons last.
  err = bad ? "damaged coverage " + path + " (features that could not be read are left out)\n" : "";
  if (tablesBad) err += "damaged tables of coverage " + path + " (their properties are left out)\n";
  err += said.text();
  return -1;
}

int gvDumpGeoJson(const std::string& path, std::string& out) {
  std::string text, err;
  int rc = gvDumpGeoJson(path, [&](const std::string& piece) { text += piece; }, err);
  out = rc == 0 ? text : err;
  return rc;
}
