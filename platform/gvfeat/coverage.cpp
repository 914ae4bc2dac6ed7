// Coverages: name resolution, the table of open feature files, creating, opening, copying and
// deleting coverages, and the current coverage that the simple writers and readers use.
// A directory is a coverage when it holds its tic file ("tic.adf", or "dbltic.adf" when double).
#include "platform/gvfeat/coverage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/tablo.h"

namespace gvfeat {

namespace {
struct Settings {
  bool names83 = true;     // NEW names ("arc.adf") for coverages created from now on
  int32_t precision = 2;   // of the coverages created next
};
Settings g_set;

constexpr std::size_t kMaxHandles = 512;
std::vector<std::unique_ptr<Open>> g_open;

bool has(const std::string& dir, const char* name) { return fileExists(dir + "/" + name); }
}  // namespace

std::string covOf(CText name) {
  std::string dir = gvCoverageDir(trimmed(name));
  if (!dir.empty()) journalTouch(workspaceOf(dir));
  return dir;
}

bool isCoverage(const std::string& covdir) {
  if (covdir.empty() || !dirExists(covdir)) return false;
  return has(covdir, "tic.adf") || has(covdir, "dbltic.adf") || has(covdir, "tic") ||
         has(covdir, "dbltic");
}

int32_t coverPrecision(const std::string& covdir) {
  if (!dirExists(covdir)) return 0;
  if (has(covdir, "dbltic.adf") || has(covdir, "dbltic")) return 2;
  if (has(covdir, "tic.adf") || has(covdir, "tic")) return 1;
  return 0;
}

// The PRE-7.0 form of a coverage is told by its tic file without an extension.
bool oldNames(const std::string& covdir) {
  if (has(covdir, "tic") || has(covdir, "dbltic")) return true;
  if (has(covdir, "tic.adf") || has(covdir, "dbltic.adf")) return false;
  return !g_set.names83;
}

std::string ticPath(const std::string& covdir, int32_t precision) {
  for (const char* n : {"dbltic.adf", "tic.adf", "dbltic", "tic"})
    if (has(covdir, n)) return covdir + "/" + n;
  return gvCoverageFile(covdir, precision == 1 ? "tic" : "dbltic");
}

std::string workspaceOf(const std::string& covdir) {
  std::filesystem::path p(covdir);
  std::string ws = p.parent_path().string();
  return ws.empty() ? std::string(".") : ws;
}
std::string prefixOf(const std::string& covdir) {
  std::string n = std::filesystem::path(covdir).filename().string();
  n = upper(n);
  if (n.size() > 32) n.resize(32);
  return n;
}

int32_t openFeat(const std::string& covdir, const std::string& path, const std::string& kind,
                 int32_t mode, bool create, const char* routine, int32_t& status) {
  status = -1;
  if (!isCoverage(covdir)) return 0;
  auto o = std::make_unique<Open>();
  o->cov = covdir;
  if (create) {
    o->f.path = path;
    o->f.kind = kind;
    o->f.precision = coverPrecision(covdir);
    o->write = true;
    o->dirty = true;
  } else {
    if (!fileExists(path)) return 0;
    std::string why;
    if (!loadFeatFile(path, kind, o->f, why)) {
      reportDamage(routine, path, why);
      status = -2;
      return 0;
    }
    o->write = mode == 2;
  }
  for (std::size_t i = 0; i < g_open.size(); ++i)
    if (!g_open[i]) {
      g_open[i] = std::move(o);
      status = 0;
      return static_cast<int32_t>(i + 1);
    }
  if (g_open.size() >= kMaxHandles) {
    status = -3;
    return 0;
  }
  g_open.push_back(std::move(o));
  status = 0;
  return static_cast<int32_t>(g_open.size());
}

Open* handleOf(int32_t h) {
  if (h < 1 || static_cast<std::size_t>(h) > g_open.size()) return nullptr;
  return g_open[static_cast<std::size_t>(h - 1)].get();
}

bool closeFeat(int32_t h) {
  Open* o = handleOf(h);
  if (!o) return false;
  bool ok = true;
  if (o->write && o->dirty) {
    DirLock lock(o->cov, "COVCLS");
    ok = saveFeatFile(o->f);
  }
  g_open[static_cast<std::size_t>(h - 1)].reset();
  return ok;
}

void closeAllFeat(bool write) {
  // Every file is tried; a failure is reported by the write and marks the run failed.
  for (std::size_t i = 0; i < g_open.size(); ++i)
    if (g_open[i]) {
      if (write) closeFeat(static_cast<int32_t>(i + 1));
      else g_open[i].reset();
    }
}


void setNames83(bool on) { g_set.names83 = on; }
bool names83() { return g_set.names83; }

// The current coverage of the simple writers and readers.
struct Current {
  std::string dir;
  bool write = false;
  std::unique_ptr<DirLock> lock;  // held while the coverage is written
  int32_t arcs = 0, labs = 0, anno = 0;
};
Current g_cur;

void closeCurrent() {
  if (g_cur.arcs) closeFeat(g_cur.arcs);
  if (g_cur.labs) closeFeat(g_cur.labs);
  if (g_cur.anno) closeFeat(g_cur.anno);
  g_cur = Current();
}

int32_t currentAnno(int32_t& status) {
  status = 0;
  if (g_cur.dir.empty() || !g_cur.write) {
    status = -1;
    return 0;
  }
  if (!g_cur.anno) {
    Chars<128> cov(g_cur.dir);
    Chars<32> sub;
    int32_t h = 0;
    ANNOPN(h, cov, sub, 2, 1, status);
    if (status != 0) ANNCRE(h, cov, sub, 1, 1, status);
    if (status != 0) return 0;
    g_cur.anno = h;
  }
  return g_cur.anno;
}

}  // namespace gvfeat

using namespace gvfeat;

std::string gvCoverageDir(std::string_view name) {
  std::string n(name);
  while (!n.empty() && (n.back() == ' ' || n.back() == '/')) n.pop_back();
  if (n.empty()) return n;
  // As the base library's name codes do: the directory as typed when it exists, else the name
  // with its own component lower-cased.
  if (dirExists(n)) return n;
  return gvLowerName(n);
}

std::string gvCoverageFile(const std::string& covdir, std::string_view base) {
  std::string b(base);
  return covdir + "/" + (oldNames(covdir) ? b : b + ".adf");
}

std::string gvSubclassFile(const std::string& covdir, std::string_view sub, std::string_view ext) {
  std::string s = lower(sub);
  std::string e = lower(ext);
  if (oldNames(covdir)) return covdir + "/" + s + e;
  return covdir + "/" + (s.empty() ? e + ".adf" : s + "." + e);
}

namespace gvfeat {
// A coverage name that would give tables of another coverage's or of no clear name is refused,
// before anything is made, with a message: true when refused.
bool coverNameRefused(const std::string& dir, const char* routine) {
  std::string base = std::filesystem::path(dir).filename().string();
  std::string ws = workspaceOf(dir);
  std::string why;
  if (base.empty()) {
    why = "it is empty";
  } else if (lower(base) == "tablo" || tabloIsDirectory(ws)) {
    why = "it is the name of the workspace's TABLO directory";
  } else if (base.front() == '.' || base.back() == '.' || base.find("..") != std::string::npos) {
    why = "a dot at its start or end, or two dots together, make its table names ambiguous";
  } else {
    // A dotted part that reads as a table suffix ("roads.aat") would make its table names
    // ("ROADS.AAT.PAT") read as tables of another coverage.
    std::size_t at = base.find('.');
    while (at != std::string::npos && why.empty()) {
      std::size_t next = base.find('.', at + 1);
      if (isTableSuffix(base.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1)))
        why = "the part after a dot reads as a table suffix, which makes its table names ambiguous";
      at = next;
    }
  }
  // Table names are 32 characters: the prefix, a dot and the longest suffix must fit.
  std::size_t longest = 32 - 1 - longestTableSuffix();
  if (why.empty() && base.size() > longest) {
    MESRTN(Field::of(routine));
    MESCHR(Field::of(base));
    MESINT(static_cast<int32_t>(longest));
    NONFTL(Field::of("Coverage name %1% is too long for the names of its tables: the longest name allowed is %2% characters"));
    return true;
  }
  if (why.empty()) return false;
  MESRTN(Field::of(routine));
  MESCHR(Field::of(base));
  MESCHR(Field::of(why));
  NONFTL(Field::of("Coverage name %1% is refused: %2%"));
  return true;
}

// Tables of the name that no coverage owns (a run killed before its journal was kept, a
// directory removed by hand) are not taken over by a new coverage: true when refused. Tables of
// a dead run's journal are gone before this is asked (covOf recovers the workspace).
bool orphanTablesRefused(const std::string& dir, const char* routine) {
  std::string tdir = workspaceOf(dir) + "/tablo";
  if (!tabloIsDirectory(tdir)) return false;
  bool ok = true;
  std::string prefix = prefixOf(dir), names;
  for (const std::string& n : gvTableList(tdir, &ok))
    if (isTableOf(n, prefix)) names += (names.empty() ? "" : ", ") + n;
  if (!ok) return true;  // a damaged directory: reported
  if (names.empty()) return false;
  MESRTN(Field::of(routine));
  MESCHR(Field::of(std::filesystem::path(dir).filename().string()));
  MESCHR(Field::of(names));
  NONFTL(Field::of("Coverage %1% is not created: tables %2% of that name belong to no coverage (remove them, or choose another name)"));
  return true;
}
}  // namespace gvfeat

void gvfeatSet83(bool on) { setNames83(on); }

void C32BIT() { g_set.precision = 1; }
void C64BIT() { g_set.precision = 2; }

int32_t CVAL(int32_t code) {
  switch (code) {
    case 2: return g_set.precision;  // 1 single, 2 double
    case 3: return 3;                // arithmetic in the highest precision
    default: return 0;
  }
}

void CCREAT(CText name, int32_t& status) {
  std::string dir = covOf(name);
  if (dir.empty()) {
    status = -2;
    return;
  }
  // Two commands creating one coverage at once: the second finds the first's, never half of it.
  DirLock wsLock(workspaceOf(dir), "CCREAT");
  if (isCoverage(dir)) {
    status = -1;
    return;
  }
  if (coverNameRefused(dir, "CCREAT") || orphanTablesRefused(dir, "CCREAT")) {
    status = -2;
    return;
  }
  bool made = !dirExists(dir);
  if (!journalCoverage(dir, made)) {
    status = -2;
    return;
  }
  std::error_code ec;
  if (made && !std::filesystem::create_directory(dir, ec)) {
    status = -2;
    return;
  }
  DirLock lock(dir, "CCREAT");
  FeatFile tic;
  tic.kind = "TIC ";
  tic.precision = g_set.precision;
  tic.path = ticPath(dir, g_set.precision);
  FeatFile bnd;
  bnd.kind = "BND ";
  bnd.precision = g_set.precision;
  bnd.path = gvCoverageFile(dir, "bnd");
  if (!saveFeatFile(tic) || !saveFeatFile(bnd)) {
    status = -2;
    return;
  }
  status = 0;
}

void COVCRE(CText name, int32_t& status) {
  closeCurrent();
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    CCREAT(name, status);
    if (status != 0) {
      status = -1;
      return;
    }
  }
  g_cur.dir = dir;
  g_cur.write = true;
  g_cur.lock = std::make_unique<DirLock>(dir, "COVCRE");
  Chars<128> cov(dir);
  int32_t st = 0;
  ARCEXI(cov, st);
  if (st) ARCOPN(g_cur.arcs, cov, 2, 1, status);
  else ARCCRE(g_cur.arcs, cov, 1, 1, status);
  if (status == 0) {
    LABEXI(cov, st);
    if (st) LABOPN(g_cur.labs, cov, 2, 1, status);
    else LABCRE(g_cur.labs, cov, 1, 1, status);
  }
  if (status != 0) {
    closeCurrent();
    status = -1;
  }
}

void COVOPN(CText name, int32_t& status) {
  closeCurrent();
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  g_cur.dir = dir;
  Chars<128> cov(dir);
  int32_t ex = 0;
  status = 0;
  ARCEXI(cov, ex);
  if (ex) ARCOPN(g_cur.arcs, cov, 1, 1, status);
  if (status == 0) {
    LABEXI(cov, ex);
    if (ex) LABOPN(g_cur.labs, cov, 1, 1, status);
  }
  if (status != 0) {
    closeCurrent();
    status = -2;
  }
}

void COVCLS(CText) { closeCurrent(); }

void CEXIST(CText name, int32_t& exists) { exists = isCoverage(covOf(name)) ? 1 : 0; }
int cexistC(const char* name) { return isCoverage(gvCoverageDir(name ? name : "")) ? 1 : 0; }

void CTYPE(CText name, int32_t& type) { type = coverPrecision(covOf(name)); }

void CDELET(CText name, int32_t& status) {
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  if (g_cur.dir == dir) closeCurrent();
  std::string ws = workspaceOf(dir), prefix = prefixOf(dir);
  if (!removeTree(dir)) {
    status = -2;
    return;
  }
  tabloDropPrefix(ws + "/tablo", prefix);
  status = 0;
}

void CCOPY(CText from, CText to, int32_t& status) {
  std::string a = covOf(from), b = covOf(to);
  if (!isCoverage(a)) {
    status = -1;
    return;
  }
  if (b.empty() || dirExists(b)) {
    status = -2;
    return;
  }
  if (coverNameRefused(b, "CCOPY") || orphanTablesRefused(b, "CCOPY") || !journalCoverage(b, true)) {
    status = -3;
    return;
  }
  if (!copyTree(a, b)) {
    removeTree(b);
    status = -3;
    return;
  }
  std::string wb = workspaceOf(b);
  tabloEnsure(wb + "/tablo");
  status = tabloCopyPrefix(workspaceOf(a) + "/tablo", prefixOf(a), wb + "/tablo", prefixOf(b), false)
               ? 0
               : -3;
}

void CRENAM(CText from, CText to, int32_t& status) {
  std::string a = covOf(from), b = covOf(to);
  if (!isCoverage(a)) {
    status = -1;
    return;
  }
  if (b.empty() || dirExists(b)) {
    status = -2;
    return;
  }
  if (coverNameRefused(b, "CRENAM") || orphanTablesRefused(b, "CRENAM") || !journalCoverage(b, true)) {
    status = -3;
    return;
  }
  if (g_cur.dir == a) closeCurrent();
  std::error_code ec;
  std::filesystem::rename(a, b, ec);
  if (ec) {
    status = -3;
    return;
  }
  std::string wb = workspaceOf(b);
  tabloEnsure(wb + "/tablo");
  status = tabloCopyPrefix(workspaceOf(a) + "/tablo", prefixOf(a), wb + "/tablo", prefixOf(b), true)
               ? 0
               : -3;
}

void CREIFT(CText name, int32_t& status) {
  std::string dir = covOf(name);
  status = tabloEnsure(workspaceOf(dir) + "/tablo") ? 0 : -1;
}

void KLTABLO(CText name, const int32_t&, int32_t& status) {
  std::string dir = covOf(name);
  if (isCoverage(dir)) {
    status = 0;  // the coverage still stands: its tables stay
    return;
  }
  tabloDropPrefix(workspaceOf(dir) + "/tablo", prefixOf(dir));
  status = 0;
}

void PRJPTH(CText name, const int32_t&, Text path, int32_t& status) {
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    Field::blank(path);
    status = -1;
    return;
  }
  Field::set(path, gvCoverageFile(dir, "prj"));
  status = 0;
}

void PRJCPY(CText from, CText to, int32_t& status) {
  std::string a = covOf(from), b = covOf(to);
  std::string pa = gvCoverageFile(a, "prj");
  if (!isCoverage(a) || !fileExists(pa)) {
    status = -1;
    return;
  }
  if (!isCoverage(b)) {
    status = -2;
    return;
  }
  Bytes d;
  status = readWhole(pa, d) && writeAtomic(gvCoverageFile(b, "prj"), d) ? 0 : -2;
}

void WRKEXI(CText name, int32_t& exists) {
  std::string ws = trimmed(name);
  if (ws.empty()) ws.push_back('.');
  exists = tabloIsDirectory(ws + "/tablo") ? 1 : 0;
}

void EXTCOV(CText name, const int32_t&, int32_t& status) {
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  if (g_cur.dir == dir) closeCurrent();
  std::array<double, 4> box;
  int32_t st = 0;
  BOXGET(name, box, st);
  if (st != 0 || box[0] > box[2] || box[1] > box[3]) {
    BOXCOV(name, box, st);
    if (st != 0) BOXEMP(box);
    BOXSET(name, box, st);
    if (st != 0) {
      status = -2;
      return;
    }
  }
  // Tics already there are kept; only a coverage without any gets the four corners.
  int32_t h = 0, n = 0;
  TICOPN(h, name, 1, 1, st);
  if (st == 0) {
    TICREC(h, n);
    gvFeatClose(h);
  }
  if (n == 0 && box[0] <= box[2] && box[1] <= box[3]) {
    TICOPN(h, name, 2, 1, st);
    if (st != 0) {
      status = -2;
      return;
    }
    const double c[4][2] = {{box[2], box[1]}, {box[0], box[1]}, {box[0], box[3]}, {box[2], box[3]}};
    for (int i = 0; i < 4 && st == 0; ++i) TICWT(h, i + 1, c[i][0], c[i][1], st);
    if (!gvFeatClose(h) || st != 0) return status = -2, void();
  }
  status = refreshTicBnd(dir, true) ? 0 : -2;
}

// The simple writers and readers.
void PUTLIN(const int32_t& id, const int32_t& n, std::span<const double> xy) {
  if (!g_cur.arcs || !g_cur.write || n < 0) return;
  std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n) * 2, xy.size() & ~std::size_t(1));
  ArcRecord r;
  r.id = id;
  r.xy.assign(xy.begin(), xy.begin() + static_cast<std::ptrdiff_t>(k));
  int32_t rec = 0;
  ARCWT(g_cur.arcs, rec, r);
}

void PUTPNT(const int32_t& id, std::span<const double, 2> pt) {
  if (!g_cur.labs || !g_cur.write) return;
  LabelRecord r;
  r.id = id;
  r.x = pt[0];
  r.y = pt[1];
  r.box = {pt[0], pt[1], pt[0], pt[1]};
  int32_t rec = 0;
  LABWT(g_cur.labs, rec, r);
}

void PUTLAB(const int32_t& id, const int32_t& poly, std::span<const double, 2> pt,
            const double& angle, const double& scale) {
  if (!g_cur.labs || !g_cur.write) return;
  LabelRecord r;
  r.id = id;
  r.poly = poly;
  r.x = pt[0];
  r.y = pt[1];
  r.box = {scale, angle, 0, 0};
  int32_t rec = 0;
  LABWT(g_cur.labs, rec, r);
}

void GETLIN(int32_t& id, int32_t& n, std::span<double> xy, int32_t& status) {
  if (g_cur.dir.empty()) {
    status = -2;
    return;
  }
  if (!g_cur.arcs) {
    status = -1;
    return;
  }
  ArcRecord r;
  int32_t rec = 0;
  ARCRD(g_cur.arcs, rec, r, status);
  if (status != 0) return;
  id = r.id;
  n = r.npts();
  if (r.xy.size() > xy.size()) {
    MESRTN(Field::of("GETLIN"));
    MESINT(n);
    MESINT(static_cast<int32_t>(xy.size() / 2));
    NONFTL("Arc of %1% points exceeds the buffer of %2% points");
    status = -3;
    return;
  }
  std::copy(r.xy.begin(), r.xy.end(), xy.begin());
}

void GETPNT(int32_t& id, std::span<double, 2> pt, int32_t& status) {
  if (g_cur.dir.empty()) {
    status = -2;
    return;
  }
  if (!g_cur.labs) {
    status = -1;
    return;
  }
  LabelRecord r;
  int32_t rec = 0;
  LABRD(g_cur.labs, rec, r, status);
  if (status != 0) return;
  id = r.id;
  pt[0] = r.x;
  pt[1] = r.y;
}

void PUTTXT(const int32_t& id, const int32_t& nchars, CText text, const int32_t& npts,
            std::span<const double> x, std::span<const double> y, const int32_t& symbol,
            const double& angle, const double& height, const double& size, const int32_t& level) {
  int32_t st = 0;
  int32_t h = currentAnno(st);
  if (!h) return;
  AnnoRecord r;
  r.id = id;
  r.level = level;
  r.symbol = symbol;
  int32_t nc = std::clamp<int32_t>(nchars, 0, static_cast<int32_t>(text.size()));
  r.text.assign(text.data(), static_cast<std::size_t>(nc));
  r.size = {height, height, size};
  int32_t np = std::max<int32_t>(0, std::min<int32_t>(npts, static_cast<int32_t>(std::min(x.size(), y.size()))));
  for (int32_t i = 0; i < np; ++i) {
    r.place.push_back(x[static_cast<std::size_t>(i)]);
    r.place.push_back(y[static_cast<std::size_t>(i)]);
  }
  // One point with an angle gets a second point along the baseline, so the angle reads back.
  if (np == 1 && angle != 0) {
    double a = angle / 57.295780181884766;
    double len = (nc > 0 ? nc : 1) * (height > 0 ? height : 1.0);
    r.place.push_back(x[0] + std::cos(a) * len);
    r.place.push_back(y[0] + std::sin(a) * len);
  }
  r.kind = r.nplace() > 1 ? 3 : 2;
  int32_t rec = 0;
  ANNWT(h, rec, r);
}

bool gvfeatCloseAll() {
  closeCurrent();
  closeAllFeat(true);
  tabloCloseAll();
  return !writeFailed();
}

bool gvfeatFailed() { return writeFailed(); }

namespace {
int32_t g_endStatus = 1;
}

void gvfeatEndStatus(int32_t status) { g_endStatus = status; }

bool gvfeatEnd() {
  bool ok = true;
  if (g_endStatus == 1) {
    ok = gvfeatCloseAll();
  } else {
    g_cur = Current();
    closeAllFeat(false);
    tabloReset();
    g_endStatus = 1;
    gvJournalRestoreTablo();
  }
  // The run is over, in success or in its failure path: its journal goes. After a success the
  // TABLO directories' earlier bytes go too; a write that failed here keeps them for the failure
  // path that follows.
  gvJournalEnd();
  if (ok && !gvfeatFailed()) gvJournalForgetTablo();
  return ok;
}

// Each TABLO directory's name format is read from the directory on every open, so nothing is
// kept that could outlive a conversion.
void RESETTABLO83() {}

void gvfeatReset() {
  g_cur = Current();
  closeAllFeat(false);
  tabloReset();
  journalReset();
  clearWriteFailure();
  g_set = Settings();
  g_endStatus = 1;
}
GAV_REGISTER_RESET("feature library", gvfeatReset);
