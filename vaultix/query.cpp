// The Vaultix query. Lists are names joined by ","; a name is appended only when the answer
// with it, its separator and the terminating NUL fits both 4096 characters and the maximum.
#include "vaultix/query.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gavlib/mllsys/dbdef.h"
#include "gavlib/mllsys/mllsys.h"
#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/cfiles.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/mesoff.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvbase/vwords.h"
#include "platform/gvbase/wildcard.h"
#include "platform/gvbase/writeaccess.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablefacts.h"
#include "platform/gvfeat/tablo.h"
#include "vaultix/extnames.h"
#include "vaultix/history.h"
#include "vaultix/services.h"
#include "vaultix/tiling.h"

namespace {
// Answers questions about databases, libraries, layers, tables and workspaces as one text and a
// status. vx_query checks the arguments, hands some codes to vx_noconn and sends the others to one
// function per code, which fills an Answer. Lists grow through Answer::add, which keeps them
// within the limit; single texts are set directly and cut by vx_query at the end. Lastly vx_query
// copies the text into the caller's buffer, which needs room for the maximum plus a NUL.
constexpr std::size_t kLimit = 4096;

using gvtext::lower;
using gvtext::upper;
// A leading blank is enough, so " roads" counts as missing too.
bool missing(const char* s) { return !s || !*s || *s == ' '; }

struct Answer {
  std::string text;
  std::size_t max = 0;
  int32_t status = 0;
  bool full = false;
  // Appends a name; false (and -111) when it no longer fits.
  bool add(const std::string& name) {
    // Once a name was refused the answer stays closed; otherwise a later, shorter name could slip
    // in and hide the gap.
    if (full) return false;
    // Example: "ROADS" followed by "RIVERS" needs 5 + 1 + 6 + 1 = 13, so a maximum of 12 refuses
    // the second name.
    std::size_t need = text.size() + (text.empty() ? 0 : 1) + name.size() + 1;
    if (need > kLimit || need > max) {
      status = -111;
      full = true;
      return false;
    }
    if (!text.empty()) text += ",";
    text += name;
    return true;
  }
};

// A wild card (upper-cased) when chrvwdC accepts it.
bool wildcard(const std::string& w) { return chrvwdC(upper(w).c_str()) == 0; }
bool matches(const std::string& pattern, const std::string& name) {
  // No pattern lets every name through. Both sides are upper-cased, so case does not matter.
  return pattern.empty() || chrmwdC(upper(pattern).c_str(), upper(name).c_str()) == 0;
}

// opened tells an unreadable directory from an empty one, as both give an empty list. Sorting
// fixes the order of the answer and thereby which names are lost when it is full.
std::vector<std::string> entries(const std::string& dir, int32_t wantKind, bool& opened) {
  std::vector<std::string> out;
  int32_t d = dopenC(dir.c_str());
  opened = d > 0;
  if (!opened) return out;
  char name[4096];
  int32_t kind = 0;
  while (dentscC(d, name, sizeof name, &kind) == 0)
    if (wantKind == 0 || kind == wantKind) out.push_back(name);
  dcloseC(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::string join(const std::string& a, const std::string& b) {
  char out[4096];
  esubC(a.c_str(), b.c_str(), out, sizeof out);
  return out;
}

// Code 2: the databases of the installation.
void databases(int32_t sub, const char* const n[6], Answer& a) {
  std::string pattern;
  if (sub == 1) {
    // In these argument checks a positive status is the position of the name at fault: 1 for the
    // first, 2 for the second, 3 for the third.
    if (missing(n[0]) || !wildcard(n[0])) return void(a.status = 1);
    pattern = n[0];
  }
  char file[4096], dir[4096];
  // The "x" is not opened; it serves to obtain a full file name from which edirC keeps the
  // directory.
  anameC("x", file, sizeof file, -19);
  edirC(file, dir, sizeof dir);
  bool opened = false;
  for (const std::string& e : entries(dir, 1, opened)) {
    char base[4096];
    enameC(e.c_str(), base, sizeof base);
    std::string name = lower(base);
    auto db = vx_dbfind(name.c_str());
    // A file in the directory is not enough: its base name must be a known database, and the
    // location of that database must exist.
    if (!db) continue;
    char loc[4096];
    anameC(db->location.c_str(), loc, sizeof loc, 0);
    if (!dexistC(loc) || !matches(pattern, name)) continue;
    if (!a.add(upper(name))) break;
  }
  if (!opened) a.status = -40;
}

// Code 3: the owner facts of a database.
void owner(const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  std::string name = lower(gvPathFile(n[0]));
  auto db = vx_dbfind(name.c_str());
  // An unknown database gives an empty answer with status 0, not an error.
  if (!db) return;
  struct stat st;
  // The call just tests that the location can be reached; its result does not enter the answer.
  if (::stat(db->location.c_str(), &st) != 0) {
    mesrtnC("vx_query");
    meschrC(db->location.c_str());
    nonftlC("Can not get stat of file: %1%.");
    a.status = -33;
    return;
  }
  a.text = std::to_string(db->number) + "," + db->node + "," + db->location + ",owner not found";
}

// Code 4: the libraries of a database.
void libraries(int32_t sub, const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  std::string dbName = n[0], pattern;
  if (sub == 2) {
    if (missing(n[1]) || !wildcard(n[1])) return void(a.status = 2);
    pattern = n[1];
  } else if (wildcard(dbName)) {
    // The first dot parts database and pattern: "city.r*" searches "city" for "r*". A wild card
    // without a dot names no database and is refused.
    std::size_t dot = dbName.find('.');
    if (dot == std::string::npos) return void(a.status = 1);
    pattern = dbName.substr(dot + 1);
    dbName = dbName.substr(0, dot);
  }
  auto db = vx_dbfind(lower(dbName).c_str());
  if (!db) return;
  bool opened = false;
  for (const std::string& e : entries(db->location, 2, opened)) {
    // A directory counts as a library when it holds "tiles.ts".
    if (!VexistC(join(join(db->location, e), "tiles.ts").c_str()) || !matches(pattern, e)) continue;
    if (!a.add(upper(e))) break;
  }
  if (!opened) a.status = -40;
}

// Code 5: a property of a library.
void libraryProperty(const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  if (missing(n[1])) return void(a.status = 2);
  std::string prop = upper(n[1]);
  char lib[4096];
  // Tested before the library is looked up, so an unknown property gives 2 even when the library
  // does not exist either.
  if (prop != "EXTENT" && prop != "PROJECTION") return void(a.status = 2);
  if (vx_library_path(n[0], lib, sizeof lib) != 0) return void(a.status = -17);
  if (prop == "PROJECTION") return;
  int32_t error = 0;
  TilingScheme* s = tiling_read_scheme(join(lib, "tiles.ts").c_str(), error);
  if (!s) return void(a.status = -17);
  // Each value is posted as a message argument, and messubC puts them into %1% to %4% in that
  // order.
  for (double v : s->extent) mesdblC(v, 6);
  tiling_release(s);
  char text[321];
  messubC("%1%,%2%,%3%,%4%", text, sizeof text);
  a.text = text;
}

// Code 6: the layers of a library.
void layers(int32_t sub, const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  std::string libName = n[0], pattern;
  if (sub == 2) {
    if (missing(n[1]) || !wildcard(n[1])) return void(a.status = 2);
    pattern = n[1];
  } else if (wildcard(libName)) {
    // The last dot is taken here, so that earlier dots stay in the library's name:
    // "city.streets.r*" gives "city.streets" and "r*".
    std::size_t dot = libName.rfind('.');
    if (dot == std::string::npos) return void(a.status = 1);
    pattern = libName.substr(dot + 1);
    libName = libName.substr(0, dot);
  }
  char lib[4096];
  if (vx_library_path(libName.c_str(), lib, sizeof lib) != 0) return void(a.status = -17);
  int32_t table = 0, count = 0, third = 0;
  if (vx_open_library_table(lib, 2, table, count, third) != 0) return void(a.status = -17);
  TblItem nameItem, covItem;
  int32_t e1 = 0, e2 = 0;
  TBLEXI(table, Field::of("NAME"), nameItem, e1);
  TBLEXI(table, Field::of("COVERAGE"), covItem, e2);
  int32_t reclen = std::max(TBLINF(table, 2), 1);
  std::vector<char> row(static_cast<std::size_t>(reclen));
  // Without both items no row is read, and the answer stays empty with status 0. A row that cannot
  // be read is passed over.
  for (int32_t r = 1; e1 && e2 && r <= count; ++r) {
    int32_t st = 0;
    TBLGET(table, r, row, st);
    if (st != 0) continue;
    double v = 0;
    Chars<256> name, cov;
    TBLDEC(row, reclen, nameItem, v, name, st);
    TBLDEC(row, reclen, covItem, v, cov, st);
    std::string layer = upper(name.str()), coverage = cov.str();
    // chrjstC works in place on a character buffer, so the name is copied with room for a NUL;
    // blanks left at the end are cut afterwards.
    std::vector<char> lj(layer.begin(), layer.end());
    lj.resize(layer.size() + 1, '\0');
    chrjstC(lj.data(), -1, static_cast<int32_t>(layer.size()));
    layer = std::string(lj.data());
    while (!layer.empty() && layer.back() == ' ') layer.pop_back();
    char path[4096];
    mlnameC(lib, coverage.c_str(), path, sizeof path, 0);
    // The table row alone does not make a layer: the coverage it names must exist. The pattern is
    // compared with the layer's name, not with the coverage's.
    if (!cexistC(path) || !matches(pattern, layer)) continue;
    if (!a.add(layer)) break;
  }
  TBLCLS(table);
}

// Code 7: a property of a layer.
void layerProperty(const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  char path[4096];
  // The layer is resolved before the property is looked at, so a bad layer gives 1 even when the
  // property is missing.
  if (vx_layer_path(n[0], path, sizeof path) != 0) return void(a.status = 1);
  if (missing(n[1])) return void(a.status = 2);
  std::string prop = upper(n[1]);
  if (prop == "HISTORYENABLED") {
    // A mixed state (-97) fits neither answer and gives status 1, as errors do.
    int32_t s = vx_history_state(path);
    if (s == 1) a.text = ".TRUE.";
    else if (s == 0) a.text = ".FALSE.";
    else a.status = 1;
  } else if (prop == "FEATURECLASSES") {
    std::vector<VxFeatureClass> list;
    int32_t count = 0;
    VxResult r = vx_get_fclass_list(path, &list, count);
    if (r.status != 0) return void(a.status = r.status);
    for (const VxFeatureClass& c : list) {
      std::string s;
      switch (c.code) {
        case 1: s = "POINT"; break;
        case 2: s = "ARC"; break;
        case 3: s = "POLYGON"; break;
        case 4: s = "NODE"; break;
        case 6: s = "ANNOTATION." + c.subclass; break;
        case 7: s = "SECTION." + c.subclass; break;
        case 8: s = "ROUTE." + c.subclass; break;
        case 11: s = "REGION." + c.subclass; break;
        // The continue acts on the loop around the switch, so a code without a name here adds
        // nothing to the list.
        default: continue;
      }
      if (!a.add(upper(s))) break;
    }
  } else if (prop == "NETWORKINDEXED") {
    a.text = vx_network_indexed(path) ? ".TRUE." : ".FALSE.";
  } else {
    a.status = 2;
  }
}

// Code 8: the TABLO tables of a database's owner.
void tabloTables(int32_t sub, const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  std::string spec = n[0], pattern;
  std::size_t at = spec.find('@');
  std::string dbName = spec.substr(0, at), ownerName = at == std::string::npos ? std::string() : spec.substr(at + 1);
  if (sub == 2) {
    if (missing(n[1]) || !wildcard(n[1])) return void(a.status = 2);
    pattern = n[1];
  } else if (!ownerName.empty() && wildcard(ownerName)) {
    // "city@ann@r*" leaves "ann@r*" here and gives owner "ann" with pattern "r*". "city@r*" has no
    // second "@", so the whole rest is the pattern and the default owner is used.
    std::size_t second = ownerName.find('@');
    pattern = second == std::string::npos ? ownerName : ownerName.substr(second + 1);
    ownerName = second == std::string::npos ? std::string() : ownerName.substr(0, second);
  }
  auto db = vx_dbfind(lower(dbName).c_str());
  // Unlike the list of libraries, an unknown database is an error here.
  if (!db) return void(a.status = 1);
  // The owner names a directory under the location: one plain name, never a path.
  std::string own = ownerName.empty() ? std::string("vaultix") : lower(ownerName);
  if (own.find('/') != std::string::npos || own == "." || own == "..") return void(a.status = 1);
  std::string tabs = join(join(db->location, own), "tablotabs");
  bool opened = false;
  for (const std::string& ws : entries(tabs, 2, opened)) {
    int32_t scan = tblscn_oC(join(join(tabs, ws), "tablo").c_str(), "gav");
    if (scan <= 0) continue;
    char name[256];
    // A full answer ends the inner loop through this flag, so the scan is closed before the outer
    // loop is left.
    bool more = true;
    while (more && tblscn_nC(scan, name, sizeof name) == 0)
      if (matches(pattern, name)) more = a.add(upper(name));
    tblscn_cC(scan);
    if (!more) break;
  }
}

// Code 10: the access to an object.
void access(const char* const n[6], Answer& a) {
  if (missing(n[0])) return void(a.status = 1);
  std::string path;
  // The name is tried as a database, then as an external table, a layer and a library; the first
  // that yields a path wins.
  if (auto db = vx_dbfind(lower(n[0]).c_str())) {
    path = db->location;
  } else {
    DbiName ext;
    if (dbi_inameC(n[0], ext) == 0) {
      int32_t h = 0, count = 0, reclen = 0, st = 0;
      TBLOPN(Field::of(ext.table), Field::of(ext.dir), Field::of(ext.user), 1, h, count, reclen, st);
      char data[4096];
      // If the table does not open or gives no file, the path stays empty and the name is still
      // tried as a layer and a library.
      if (st == 0 && tblgf0C(h, 6, data, sizeof data) == 0) path = data;
      if (st == 0) TBLCLS(h);
    }
    char p[4096];
    if (path.empty() && vx_layer_path(n[0], p, sizeof p) == 0) path = p;
    else if (path.empty() && vx_library_path(n[0], p, sizeof p) == 0) path = p;
  }
  struct stat st;
  // A name that leads nowhere is answered with "NONE" and status 0.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return void(a.text = "NONE");
  // The leading "::" is needed because this function itself is called access.
  bool r = ::access(path.c_str(), R_OK) == 0, w = gvCanWrite(path);
  a.text = r && w ? "READ,WRITE" : r ? "READ" : w ? "WRITE" : "NONE";
}

// Code 17: the coverages of a workspace in transaction.
void transactions(int32_t sub, const char* const n[6], Answer& a, char* answer, int32_t max) {
  std::string ws = missing(n[0]) || std::string(n[0]) == "#" ? std::string() : n[0];
  char dir[4096];
  anameC(ws.c_str(), dir, sizeof dir, -8);
  if (!vx_is_workspace(dir)) return void(a.status = 1);
  // -1 means coverages of any database; sub-codes 2 and 3 replace it with the number of the named
  // one.
  int32_t number = -1;
  if (sub == 2 || sub == 3) {
    if (missing(n[1]) || std::string(n[1]) == "#") return void(a.status = 2);
    auto db = vx_dbfind(lower(n[1]).c_str());
    if (!db) return void(a.status = 2);
    number = db->number;
  }
  if (sub == 3) {
    std::string which = missing(n[2]) ? std::string() : upper(n[2]);
    if (which != "ALL" && which != "ACTIVE" && which != "INACTIVE") return void(a.status = 3);
    if (which != "ALL") {
      a.status = vx_noconn("vx_query", 17, sub, 0, 0, 0, 0, 0, answer, max + 1);
      a.text.clear();
      return;
    }
  }
  // From here on the function has no return, and the loop ends by break, so the matching
  // mesoffC(0) is reached. A new early return has to restore it as well.
  mesoffC(2);
  int32_t running = 1;  // the number of the next directory entry to examine
  for (;;) {
    std::vector<std::string> names;
    int32_t count = 0;
    int32_t st = vx_list_coverages(dir, 100, running, names, count);
    bool more = true;
    for (const std::string& c : names) {
      std::string cov = c.empty() || c[0] == '/' ? c : join(dir, c);
      double v11 = 0, v12 = 0;
      // A coverage is taken as in transaction when its value 12 can be read and is above 0; value
      // 11 is compared with the database's number.
      if (tolgetC(cov.c_str(), 12, v12) != 0 || v12 <= 0) continue;
      if (number >= 0 && (tolgetC(cov.c_str(), 11, v11) != 0 || v11 != number)) continue;
      if (!(more = a.add(gvPathFile(c)))) break;
    }
    // Coverages come in batches of up to 100, so a batch of fewer is the last one.
    if (st != 0 || count < 100 || !more) break;
  }
  mesoffC(0);
}

bool allowed(int32_t code, int32_t sub) {
  switch (code) {
    case 2: return sub == 0 || sub == 1;
    case 3: case 10: return sub == 1;
    case 4: case 6: case 8: return sub == 1 || sub == 2;
    case 5: case 7: return sub == 2;
    case 17: return sub >= 1 && sub <= 3;
    default: return true;
  }
}
}  // namespace

int32_t vx_query(int32_t code, int32_t sub, const char* const names[6], int32_t max, char* answer) {
  if (!answer) return -17;
  // Set before the other checks, so that the error returns below leave an empty text.
  answer[0] = '\0';
  if (max < 1 || code < 1 || code > 24) return -17;
  const char* none[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  const char* const* n = names ? names : none;
  // These codes are passed on before the sub-code is checked, so allowed() has no say in them.
  if (code == 1 || code == 9 || (code >= 11 && code <= 16) || code >= 18)
    return vx_noconn("vx_query", code, sub, 0, 0, 0, 0, 0, answer, max + 1);
  if (!allowed(code, sub)) return -1;
  Answer a;
  a.max = std::min<std::size_t>(static_cast<std::size_t>(max), kLimit);
  switch (code) {
    case 2: databases(sub, n, a); break;
    case 3: owner(n, a); break;
    case 4: libraries(sub, n, a); break;
    case 5: libraryProperty(n, a); break;
    case 6: layers(sub, n, a); break;
    case 7: layerProperty(n, a); break;
    case 8: tabloTables(sub, n, a); break;
    case 10: access(n, a); break;
    case 17: transactions(sub, n, a, answer, max); break;
    default: return -17;
  }
  // Lists built by Answer::add already fit, so this concerns texts set directly. With a maximum of
  // 3, "READ" becomes "REA" and the status -111.
  if (a.text.size() > a.max) {
    a.text.resize(a.max);
    a.status = -111;
  }
  std::memcpy(answer, a.text.c_str(), a.text.size() + 1);
  return a.status;
}
