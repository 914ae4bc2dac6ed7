// Coverages: name resolution and the coverage files, creating, copying, renaming and deleting
// coverages and their tables. The handle table is in handles.cpp, the current coverage of the
// simple writers and readers in simple.cpp, the end of a run in library.cpp.
// A directory is a coverage when it holds its tic file ("tic.adf", or "dbltic.adf" when double).
#include "platform/gvfeat/coverage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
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



void setNames83(bool on) { g_set.names83 = on; }
bool names83() { return g_set.names83; }
void resetCoverageSettings() { g_set = Settings(); }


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

std::string gvfeat::badNameCharacter(const std::string& base, bool blanks) {
  for (char ch : base) {
    auto c = static_cast<unsigned char>(ch);
    if ((c > 0x20 || (blanks && c == ' ')) && c < 0x7f) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c);
    if (c == '\t') return "a tab";
    if (c == ' ') return "a blank";
    if (c >= 0x80) return std::string("the byte ") + hex + " (a character outside ASCII)";
    return std::string("the control character ") + hex;
  }
  return {};
}

namespace {
// Where a coverage directory would lie that is no coverage of a workspace: the current
// directory itself or one above it ("." or ".." as typed), inside another coverage, inside a
// TABLO directory. Empty when the place is sound.
std::string badPlace(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::filesystem::path a = std::filesystem::absolute(dir, ec).lexically_normal();
  std::string as = a.string();
  while (as.size() > 1 && as.back() == '/') as.pop_back();
  std::string cs = cwd.string();
  if (!cs.empty() && as == cs) return "it names the workspace directory itself";
  if (!cs.empty() && (cs.rfind(as == "/" ? as : as + "/", 0) == 0))
    return "it names a directory that holds the workspace";
  std::string ws = workspaceOf(dir);
  if (isCoverage(ws)) return "it lies inside the coverage " + std::filesystem::path(ws).filename().string();
  if (tabloIsDirectory(ws)) return "it lies inside a TABLO directory";
  return {};
}

// Another coverage of the workspace whose name differs only by case: its tables would be this
// one's ("KEEP.AAT" for both "keep" and "Keep"). Empty when there is none.
std::string caseTwin(const std::string& dir, const std::string& base) {
  std::string ws = workspaceOf(dir), key = upper(base);
  for (const std::string& n : listDir(ws))
    if (n != base && upper(n) == key && isCoverage(ws + "/" + n)) return n;
  return {};
}

// Why the directory that would hold a coverage cannot be reached as the file system resolves
// the name ("a/../x" passes through a, which must exist); empty when it can.
std::string unreachableHolder(const std::string& ws) {
  struct stat st;
  if (::stat(ws.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::string() : "is no directory";
  return errno == ENOENT || errno == ENOTDIR ? "does not exist" : std::strerror(errno);
}

bool coverNameRefused(const std::string& dir, const char* routine) {
  std::string base = std::filesystem::path(dir).filename().string();
  std::string ws = workspaceOf(dir);
  std::string why, bad = badNameCharacter(base), place = badPlace(dir), twin;
  std::string holder = unreachableHolder(ws);
  if (base.empty()) {
    why = "it is empty";
  } else if (!holder.empty()) {
    why = "the directory that would hold it, " + ws + ", " + holder;
  } else if (base == "." || base == "..") {
    why = "\".\" and \"..\" name directories, not coverages";
  } else if (!place.empty()) {
    why = place;
  } else if (!bad.empty()) {
    why = "it holds " + bad + ", which a table name may not hold";
  } else if (!(twin = caseTwin(dir, base)).empty()) {
    why = "it differs only by case from the coverage " + twin + ", whose tables would be its tables";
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
  for (const std::string& n : tableNamesWhere(tdir, &ok, [&](const std::string& t) { return isTableOf(t, prefix); }))
    names += (names.empty() ? "" : ", ") + n;
  if (!ok) return true;  // a damaged directory: reported
  if (names.empty()) return false;
  MESRTN(Field::of(routine));
  MESCHR(Field::of(std::filesystem::path(dir).filename().string()));
  MESCHR(Field::of(names));
  NONFTL(Field::of("Coverage %1% is not created: tables %2% of that name belong to no coverage (remove them, or choose another name)"));
  return true;
}
// A coverage that another live run's journal names is that run's to make: true, said with its
// process id.
// The creating command names the holder in its own failure (gvCoverageInUse).
bool heldByAnotherRun(const std::string& dir) { return gvJournalHolder(dir) != 0; }
}  // namespace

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
  // A name another live run is making is its own: said at once, without waiting for its locks.
  if (heldByAnotherRun(dir)) {
    status = -2;
    return;
  }
  // Two commands creating one coverage at once: the second finds the first's, never half of it.
  DirLock wsLock(workspaceOf(dir), "CCREAT");
  if (heldByAnotherRun(dir)) {
    status = -2;
    return;
  }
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


void CEXIST(CText name, int32_t& exists) { exists = isCoverage(covOf(name)) ? 1 : 0; }
int cexistC(const char* name) { return isCoverage(gvCoverageDir(name ? name : "")) ? 1 : 0; }

std::string gvCoverageInUse(CText name) {
  std::string typed = trimmed(name);
  while (!typed.empty() && typed.back() == '/') typed.pop_back();
  std::string dir = gvCoverageDir(typed);
  std::string base = std::filesystem::path(typed).filename().string();
  std::string actual = std::filesystem::path(dir).filename().string();
  if (long holder = gvJournalHolder(dir))
    return "Coverage " + base + " is being made by another run (process " + std::to_string(holder) + ")";
  if (!isCoverage(dir)) return {};
  if (base != actual && upper(base) == upper(actual))
    return "Coverage name " + base + " is refused: it differs only by case from the coverage " + actual +
           ", whose tables would be its tables";
  return "Coverage " + base + " already exists";
}

std::string gvCoverageCreateFailure(CText name) {
  std::string why = gvCoverageInUse(name);
  if (!why.empty()) return why;
  // A directory on the way that is missing: the coverage's own directory cannot be made.
  std::string dir = gvCoverageDir(trimmed(name));
  std::string parent = std::filesystem::path(dir).parent_path().string();
  std::error_code ec;
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
    return parent + ": " + gvCreateFailure(dir);
  return {};
}

std::string gvCoverageReadRefusal(CText name) {
  std::string typed = trimmed(name);
  std::string dir = gvCoverageDir(typed);
  if (long holder = gvJournalHolder(dir))
    return "Coverage " + typed + " is being made by another run (process " + std::to_string(holder) + ")";
  if (isCoverage(dir)) return {};
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return typed + " is a directory that holds no coverage";
  if (std::filesystem::exists(dir, ec)) return typed + " is a file, not a coverage";
  return typed + ": No such file or directory";
}

void CTYPE(CText name, int32_t& type) { type = coverPrecision(covOf(name)); }

void CDELET(CText name, int32_t& status) {
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  closeCurrentIf(dir);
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
  closeCurrentIf(a);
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
  closeCurrentIf(dir);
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


