// gvdump's text forms. Numbers are printed with %.15g so that the output is the same on every
// run and machine; feature files are listed in record order, subclasses and tables by name.
#include "platform/gvfeat/dump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tablo.h"

using namespace gvfeat;

namespace {
std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v == 0 ? 0.0 : v);
  return b;
}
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

int dumpTableOpen(int32_t h, int32_t count, int32_t reclen, std::string& out) {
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
    if (st != 0) return -1;
    out += "  row " + std::to_string(r) + ":" + rowText(h, items, row) + "\n";
  }
  return 0;
}
}  // namespace

int gvDumpTable(const std::string& tablodir, const std::string& name, std::string& out) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  // A table still in a run journal is being made, or was left half made by a dead run.
  if (gvJournalTablePending(gvTabloDir(tablodir), name)) {
    out = "incomplete table " + name + " in " + tablodir + " (the run that makes it has not finished)\n";
    return -1;
  }
  TBLOPN(Field::of(name), Field::of(tablodir), Field::of("GAV"), 1, h, count, reclen, st);
  if (st != 0) {
    out = "cannot open table " + name + " in " + tablodir + "\n";
    return -1;
  }
  int rc = dumpTableOpen(h, count, reclen, out);
  TBLCLS(h);
  return rc;
}

int gvDumpCoverage(const std::string& path, std::string& out) {
  std::string dir = gvCoverageDir(path);
  Chars<256> cov(dir);
  int32_t ex = 0, st = 0, h = 0, rec = 0, n = 0;
  CEXIST(cov, ex);
  if (!ex) {
    out = "no coverage " + path + "\n";
    return -1;
  }
  // A coverage still in a run journal is being made, or was left half made by a dead run.
  if (gvJournalPending(dir)) {
    out = "incomplete coverage " + path + " (the run that makes it has not finished)\n";
    return -1;
  }
  int32_t type = 0;
  CTYPE(cov, type);
  out += "coverage " + std::filesystem::path(dir).filename().string() + " precision " +
         (type == 1 ? "single" : "double") + "\n";
  std::array<double, 4> box;
  BOXGET(cov, box, st);
  if (st == -2) return -1;
  if (st == 0 && box[0] <= box[2]) out += "boundary " + num(box[0]) + " " + num(box[1]) + " " + num(box[2]) + " " + num(box[3]) + "\n";
  else out += "boundary empty\n";
  bool bad = false;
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
  PALOPN(h = 0, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    dumpPolygons(h, "polygons", out, bad);
    PALCLS(h);
  }
  for (const std::string& sub : listSubclasses(dir, "txt")) {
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
  bool listed = true;
  for (const std::string& t : gvTableList(tdir.str(), &listed))
    if (t.size() > prefix.len() && t.compare(0, prefix.len(), prefix.str()) == 0 && t[prefix.len()] == '.') {
      std::string one;
      if (gvDumpTable(tdir.str(), t, one) != 0) bad = true;
      out += one;
    }
  return bad || !listed ? -1 : 0;
}

namespace {
std::string jsonText(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') o += '\\', o += static_cast<char>(c);
    else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      o += b;
    } else o += static_cast<char>(c);
  }
  return o + "\"";
}
std::string jsonNum(double v) { return std::isfinite(v) ? num(v) : std::string("null"); }

// The attribute row of a feature as GeoJSON properties (after a leading comma), or nothing.
struct AttrTable {
  int32_t h = 0, count = 0, reclen = 0;
  std::vector<TblItemDef> items;
  void open(const std::string& dir, const std::string& name) {
    int32_t st = 0;
    TBLOPN(Field::of(name), Field::of(dir), Field::of("GAV"), 1, h, count, reclen, st);
    if (st != 0) h = 0;
    else items = gvTableItems(h);
  }
  ~AttrTable() {
    if (h) TBLCLS(h);
  }
  std::string props(int32_t rec) const {
    if (!h || rec < 1 || rec > count) return "";
    std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
    int32_t st = 0;
    TBLGET(h, rec, row, st);
    if (st != 0) return "";
    std::string s;
    for (const auto& it : items) {
      if (it.redefined) continue;
      TblItem info;
      int32_t ex = 0;
      TBLEXI(h, Field::of(it.name), info, ex);
      double v = 0;
      Chars<4096> t;
      TBLDEC(CText(row.data(), row.size()), reclen, info, v, t, st);
      s += "," + jsonText(it.name) + ":";
      if (st != 0) s += "null";
      else if (it.type == kTblChar || it.type == kTblDate) s += jsonText(trimmed(t));
      else s += jsonNum(v);
    }
    return s;
  }
};

std::string coords(const std::vector<double>& xy) {
  std::string s = "[";
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) s += (i ? ",[" : "[") + jsonNum(xy[i]) + "," + jsonNum(xy[i + 1]) + "]";
  return s + "]";
}
}  // namespace

int gvDumpGeoJson(const std::string& path, std::string& out) {
  std::string dir = gvCoverageDir(path);
  Chars<256> cov(dir);
  int32_t ex = 0, st = 0, h = 0, rec = 0;
  CEXIST(cov, ex);
  if (!ex) {
    out = "no coverage " + path + "\n";
    return -1;
  }
  // A coverage still in a run journal is being made, or was left half made by a dead run.
  if (gvJournalPending(dir)) {
    out = "incomplete coverage " + path + " (the run that makes it has not finished)\n";
    return -1;
  }
  Chars<128> tdir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cov, tdir, user, prefix);
  std::vector<std::string> feats;
  bool bad = false;
  auto feature = [&](const std::string& geom, const std::string& props) {
    feats.push_back("{\"type\":\"Feature\",\"geometry\":" + geom + ",\"properties\":{" + props + "}}");
  };
  ARCOPN(h, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    AttrTable aat;
    aat.open(tdir.str(), prefix.str() + ".AAT");
    ArcRecord a;
    while (ARCRD(h, rec, a, st), st == 0) {
      std::string g = a.npts() == 1 ? "{\"type\":\"Point\",\"coordinates\":" + coords(a.xy).substr(1, coords(a.xy).size() - 2) + "}"
                                    : "{\"type\":\"LineString\",\"coordinates\":" + coords(a.xy) + "}";
      if (a.npts() == 0) g = "null";
      feature(g, "\"class\":\"arc\",\"record\":" + std::to_string(rec) + ",\"id\":" + std::to_string(a.id) + aat.props(rec));
    }
    bad |= st == -2;
    ARCCLS(h);
  }
  LABOPN(h = 0, cov, 1, 1, st);
  bad |= st == -2;
  if (h) {
    AttrTable pat;
    pat.open(tdir.str(), prefix.str() + ".PAT");
    LabelRecord l;
    while (LABRD(h, rec, l, st), st == 0)
      feature("{\"type\":\"Point\",\"coordinates\":[" + jsonNum(l.x) + "," + jsonNum(l.y) + "]}",
              "\"class\":\"label\",\"record\":" + std::to_string(rec) + ",\"id\":" + std::to_string(l.id) + pat.props(rec));
    bad |= st == -2;
    LABCLS(h);
  }
  for (const std::string& sub : listSubclasses(dir, "txt")) {
    ANNOPN(h = 0, cov, Field::of(sub), 1, 1, st);
    bad |= st == -2;
    if (!h) continue;
    AttrTable tat;
    tat.open(tdir.str(), prefix.str() + ".TAT" + sub);
    AnnoRecord a;
    while (ANNRD(h, rec, a, st), st == 0) {
      std::string g = a.nplace() == 0 ? "null"
                      : a.nplace() == 1 ? "{\"type\":\"Point\",\"coordinates\":[" + jsonNum(a.place[0]) + "," + jsonNum(a.place[1]) + "]}"
                                        : "{\"type\":\"LineString\",\"coordinates\":" + coords(a.place) + "}";
      feature(g, "\"class\":\"annotation\",\"subclass\":" + jsonText(sub) + ",\"record\":" + std::to_string(rec) +
                     ",\"id\":" + std::to_string(a.id) + ",\"text\":" + jsonText(a.text) + ",\"size\":" + jsonNum(a.size[0]) +
                     tat.props(rec));
    }
    bad |= st == -2;
    ANNCLS(h);
  }
  out = "{\"type\":\"FeatureCollection\",\"features\":[\n";
  for (std::size_t i = 0; i < feats.size(); ++i) out += feats[i] + (i + 1 < feats.size() ? ",\n" : "\n");
  out += "]}\n";
  return bad ? -1 : 0;
}
