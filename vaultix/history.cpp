// History-enabled coverages. Only classes with an attribute table are visited: the history of
// a class is kept through its table. Turning history on for a coverage with a class that has
// no table fails at once (-40, nothing made): it would answer success and keep no history of
// that class. Nodes are not counted there: arcs list the node class whether or not a node
// table exists.
#include "vaultix/history.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/histnames.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/history.h"
#include "platform/gvfeat/tablo.h"
#include "vaultix/tiling.h"

namespace {
// Turns history on and off class by class and reports its state. classes() lists what to visit,
// and facts() opens a class's table to read the two marks of history, the item named here and the
// history table. Enabling makes the historical feature files before it marks the table; dropping
// removes the marks before the files. The state functions combine single answers through Combined,
// from class to coverage, layer and library. The layer state relies on a loaded tiling scheme,
// which the library state loads and unloads around its walk.
constexpr const char* kItem = "create__id";

struct Visit {
  int32_t cls = 0;
  std::string sub;
};

// The classes of the coverage to visit: false when it cannot be opened. tableless (when given)
// tells whether a class other than nodes is there without its attribute table.
bool classes(const char* coverage, std::vector<Visit>& out, bool* tableless = nullptr) {
  out.clear();
  bool pointsLack = false, polygonsLack = false, otherLacks = false;
  int32_t list = 0, st = 0;
  COPEN(list, Field::of(coverage), 0, st);
  if (st != 0) return false;
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> sub;
    CENTRY(list, kind, sub, 128, exist);
    if (kind == 0) break;
    // These entries are passed over before the table test, so they are neither visited nor able to
    // make the coverage count as tableless.
    if (kind == 5 || kind == 9 || kind == 10 || (kind == 6 && sub.len() == 0)) continue;
    // 2 stands for a class with its table, 1 for a class without one. Points and polygons are
    // noted apart because the other of the two may still supply the shared table.
    if (exist != 2) {
      if (exist == 1 && kind == 1) pointsLack = true;
      else if (exist == 1 && kind == 3) polygonsLack = true;
      else if (exist == 1 && kind != 4) otherLacks = true;
      continue;
    }
    // Points and polygons share one table: it is visited once, as the first of them.
    if (kind == 3 && std::any_of(out.begin(), out.end(), [](const Visit& v) { return v.cls == 1; })) continue;
    out.push_back({kind, sub.str()});
  }
  CCLOSE(list);
  // Points and polygons share one table: either class listed with it covers the other.
  bool shared = std::any_of(out.begin(), out.end(), [](const Visit& v) { return v.cls == 1 || v.cls == 3; });
  // Example: points reported as 1 and polygons as 2 set pointsLack, but the listed class 3 makes
  // shared true, so the coverage is not tableless.
  if (tableless) *tableless = otherLacks || ((pointsLack || polygonsLack) && !shared);
  return true;
}

// Opens the class's table (class 0: the plain TABLO table of the path): handle, or 0.
int32_t openTable(const char* path, int32_t cls, const char* sub, int32_t mode) {
  int32_t h = 0, st = 0;
  if (cls != 0) {
    TBLOAT(h, Field::of(path), cls, Field::of(sub ? sub : ""), mode, st);
  } else {
    Chars<256> dir, user, table;
    // A plain table has no class to go by, so its path is first split into directory, user and
    // table name.
    TBLPTH(Field::of(path), dir, user, table, st);
    if (st != 0) return 0;
    int32_t count = 0, reclen = 0;
    TBLOPN(table, dir, user, mode, h, count, reclen, st);
  }
  return st == 0 ? h : 0;
}

struct Facts {
  bool item = false, history = false;
};
// False means that the table could not be opened, which callers report as an error; absent marks
// are a normal answer left in f. The table is closed again, so a caller that wants to change it
// has to open it anew.
bool facts(const char* path, int32_t cls, const char* sub, Facts& f) {
  int32_t h = openTable(path, cls, sub, 1);
  if (!h) return false;
  f.item = tblexiC(h, kItem) == 1;
  f.history = (cls == 0 ? tblhfeC(h) : tblhaeC(h)) == 1;
  TBLCLS(h);
  return true;
}

std::string historyName(const char* coverage) {
  char name[4096];
  // hstnam changes the name in place, so it works on a copy and the caller's text stays untouched.
  std::snprintf(name, sizeof name, "%s", coverage);
  hstnam(name, sizeof name, 0);
  return name;
}

// Combines states as a walk does: the first is the result, a different one makes it mixed.
struct Combined {
  // Until a state is added the result is 0, so a coverage without classes to visit counts as not
  // enabled. The states 1, 1, 0 end as -97; 1 followed by -33 ends as -33, because an error
  // replaces what was gathered.
  bool any = false;
  int32_t state = 0;
  // False when the walk ends (an error or mixed).
  bool add(int32_t s) {
    if (s < 0) {
      state = s;
      return false;
    }
    if (!any) {
      any = true;
      state = s;
      return true;
    }
    if (s != state) {
      state = -97;
      return false;
    }
    return true;
  }
};

int32_t fail92(const char* text) {
  nonftlC(text);
  return -92;
}
int32_t fail95(const char* text) {
  nonftlC(text);
  return -95;
}
// The create functions hand back an open handle, but enabling just needs the file to exist, so it
// is closed at once. Zero or less means that creation failed.
bool closeHandle(int32_t h) {
  if (h <= 0) return false;
  featclsC(h);
  return true;
}
}  // namespace

int32_t vx_history_enable_class(const char* coverage, int32_t cls, const char* sub) {
  Facts f;
  if (!facts(coverage, cls, sub, f)) return -40;
  // With both marks present the table is not opened for change, which makes a repeated call
  // harmless.
  if (!f.item || !f.history) {
    int32_t h = openTable(coverage, cls, sub, 2);
    if (!h) return -40;
    if (!f.item && additC(h, kItem, 4, 10, 66, 'B', -1) != 0) {
      TBLCLS(h);
      return -39;
    }
    if (!f.history && tblhfaC(h, 1) != 0) {
      // Takes back the item when this call added it, so a failure leaves no half-marked table. An
      // item that was there before is kept.
      if (!f.item) dropitC(h, kItem);
      TBLCLS(h);
      return -35;
    }
    TBLCLS(h);
  }
  return 0;
}

int32_t vx_history_enable(const char* coverage) {
  std::vector<Visit> list;
  bool tableless = false;
  if (!classes(coverage, list, &tableless)) return -38;
  if (tableless) return -40;
  std::string hist = historyName(coverage);
  int32_t result = 0;
  for (const Visit& v : list) {
    Facts f;
    // The history table alone decides here; the item is looked at again in
    // vx_history_enable_class.
    bool has = facts(coverage, v.cls, v.sub.c_str(), f) && f.history;
    // No historical feature file is made for these classes in the switch below, so they go
    // straight to the marking of their table, which does nothing when both marks are there.
    bool always = v.cls == 4 || v.cls == 7 || v.cls == 8;
    if (has && !always) continue;
    if (!has) {
      // Files come before marks: when one cannot be made, the function returns before this class's
      // table is marked. Classes handled earlier in the walk stay enabled.
      switch (v.cls) {
        case 1:
          if (!closeHandle(labcreC(coverage, 1, 5))) return fail92("Unable to create historical label file for coverage.");
          break;
        case 2:
          if (!closeHandle(arccreC(coverage, 1, 5))) return fail92("Unable to create historical arc file for coverage.");
          break;
        case 3:
          if (!closeHandle(cntcreC(coverage, 1, 5))) return fail92("Unable to create historical CNT file for coverage.");
          if (!closeHandle(labcreC(coverage, 1, 5))) return fail92("Unable to create historical label file for coverage.");
          if (!closeHandle(palcreC(coverage, 1, 5)))
            return fail92("Unable to create historical polygon pal file for coverage.");
          break;
        case 6:
          if (!closeHandle(anncreC(coverage, v.sub.c_str(), 1, 5)))
            return fail92("Unable to create annotation file for coverage.");
          break;
        case 11:
          // The region calls below take the counterpart's own path instead of the coverage's, so
          // the counterpart has to exist first. The label file is made for that effect, and its
          // handle is closed without a test.
          if (!cexistC(hist.c_str())) closeHandle(labcreC(coverage, 1, 5));  // makes the counterpart
          if (!closeHandle(palcre3C(hist.c_str(), v.sub.c_str(), 1)))
            return fail92("Unable to create historical region pal file for coverage.");
          if (!closeHandle(rxpcreC(hist.c_str(), v.sub.c_str(), 1)))
            return fail92("Unable to create historical region rxp file for coverage.");
          break;
        default: break;
      }
    }
    result = vx_history_enable_class(coverage, v.cls, v.sub.c_str());
    if (result < 0) break;
    // classes() leaves out class 3 once class 1 is listed, so polygons in such a coverage are
    // recognised by their pal file.
    if (v.cls == 3 || (v.cls == 1 && palexiC(coverage))) {
      result = vx_history_seed_polygons(coverage, coverage);
      if (result < 0) break;
    }
  }
  return result;
}

int32_t vx_history_drop_class(const char* coverage, int32_t cls, const char* sub, int32_t dropItem) {
  Facts f;
  if (!facts(coverage, cls, sub, f)) return -40;
  // The item goes first. If it cannot be dropped, -94 is returned and the history table is still
  // in place.
  if (f.item && dropItem) {
    int32_t h = openTable(coverage, cls, sub, 2);
    if (!h || dropitC(h, kItem) != 0) {
      if (h) TBLCLS(h);
      return -94;
    }
    TBLCLS(h);
  }
  // A class without a history table is a success, so a drop can be repeated after it stopped
  // halfway.
  if (!f.history) return 0;
  int32_t h = openTable(coverage, cls, sub, 1);
  if (!h) return -95;
  int32_t r = tblhfdC(h, 1);
  TBLCLS(h);
  return r == 0 ? 0 : -95;
}

int32_t vx_history_drop(const char* coverage, int32_t dropItem) {
  std::string hist = historyName(coverage);
  const char* h = hist.c_str();
  std::vector<Visit> list;
  if (!classes(coverage, list)) return -38;
  for (const Visit& v : list) {
    // The first failing class ends the walk with its own code; the classes before it stay dropped.
    int32_t r = vx_history_drop_class(coverage, v.cls, v.sub.c_str(), dropItem);
    if (r < 0) return r;
    const char* s = v.sub.c_str();
    // Each file is deleted only if it exists, so one that was never made or is already gone does
    // not count as a failure.
    switch (v.cls) {
      case 1:
        if (labexiC(h) && labdelC(h, 5) != 0) return fail95("Unable to frop historical label file for coverage.");
        break;
      case 2:
        if (arcexiC(h) && arcdelC(h, 5) != 0) return fail95("Unable to drop historical arc file for coverage.");
        break;
      case 3:
        if (labexiC(h) && labdelC(h, 5) != 0) return fail95("Unable to drop historical polygon label file for coverage.");
        if (cntexiC(h) && cntdelC(h, 5) != 0) return fail95("Unable to drop historical polygon CNT file for coverage.");
        if (palexiC(h) && paldelC(h, 1) != 0) return fail95("Unable to drop historical polygon pal file for coverage.");
        break;
      case 6:
        if (annexiC(h, s) && anndelC(h, s, 5) != 0) return fail95("Unable to drop annotation file for coverage.");
        break;
      case 11:
        if (palexi2C(h, s) && paldel2C(h, s) != 0) return fail95("Unable to drop historical region pal file for coverage.");
        if (rxpexiC(h, s) && rxpdelC(h, s) != 0) return fail95("Unable to drop historical region rxp file for coverage.");
        break;
      default: break;
    }
  }
  return 0;
}

int32_t vx_history_disable(const char* coverage) { return vx_history_drop(coverage, 1); }
int32_t vx_history_disable_class(const char* coverage, int32_t cls, const char* sub) {
  return vx_history_drop_class(coverage, cls, sub, 1);
}

int32_t vx_history_class_state(const char* path, int32_t cls, const char* sub) {
  Facts f;
  if (!facts(path, cls, sub, f)) return -33;
  // Both marks are needed: a table with the item but no history table gives 0.
  return f.item && f.history ? 1 : 0;
}

int32_t vx_history_state(const char* coverage) {
  std::vector<Visit> list;
  if (!classes(coverage, list)) return -38;
  Combined c;
  for (const Visit& v : list)
    if (!c.add(vx_history_class_state(coverage, v.cls, v.sub.c_str()))) break;
  return c.state;
}

int32_t vx_history_layer_state(const char* location, const char* library, const char* coverage) {
  char lib[4096], cov[4096];
  esubC(location, library, lib, sizeof lib);
  esubC(lib, coverage, cov, sizeof cov);
  // An error or a mixed library coverage is returned at once, without a look at the tiles.
  int32_t here = vx_history_state(cov);
  if (here < 0) return here;
  char tile[4096];
  // Tile 1 stands for the tiles of the layer. Its location comes from the scheme loaded at the
  // moment, so a caller must have loaded the library's scheme before.
  if (tiling_info(0) == 0 || tiling_tile_location(1, tile, sizeof tile) != 0) return -38;
  char other[4096];
  esubC(tile, coverage, other, sizeof other);
  int32_t there = vx_history_state(other);
  if (there == -38) return -38;
  // Example: 1 in the library and 0 in the tile give -97. An error of the tile other than -38
  // differs from the library's state as well and gives -97 too.
  return there == here ? here : -97;
}

int32_t vx_history_library_state(const char* location, const char* library) {
  char lib[4096];
  esubC(location, library, lib, sizeof lib);
  int32_t d = dopenC(lib);
  if (d <= 0) return -40;
  std::vector<std::string> names;
  char name[4096];
  int32_t kind = 0;
  while (dentscC(d, name, sizeof name, &kind) == 0)
    if (kind == 2) names.push_back(name);
  dcloseC(d);
  // The walk stops at the first error or difference, so sorting keeps the result independent of
  // the directory's order.
  std::sort(names.begin(), names.end());
  // The layers' states need the library's own scheme for the location of tile 1.
  char scheme[4096];
  esubC(lib, "tiles.ts", scheme, sizeof scheme);
  tiling_load(scheme);
  Combined c;
  bool going = true;
  for (const std::string& n : names) {
    std::string low = n;
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // History counterparts belong to their coverages, not to the library's layers.
    if (low == "index" || low == "tablotabs" || low == "tablo_tables" || qhstnam(n.c_str())) continue;
    char cov[4096];
    esubC(lib, n.c_str(), cov, sizeof cov);
    // Directories that are not coverages do not take part in the state.
    if (!cexistC(cov)) continue;
    if (!(going = c.add(vx_history_layer_state(location, library, n.c_str())))) break;
  }
  // The plain tables are added to the same Combined, so they must agree with the layers; after an
  // error or a mixed state they are not opened.
  if (going) {
    char tabs[4096];
    esubC(lib, "tablotabs", tabs, sizeof tabs);
    int32_t t = dopenC(tabs);
    std::vector<std::string> workspaces;
    // A library without this directory has no plain tables to add, which is no error.
    if (t > 0) {
      while (dentscC(t, name, sizeof name, &kind) == 0)
        if (kind == 2) workspaces.push_back(name);
      dcloseC(t);
    }
    std::sort(workspaces.begin(), workspaces.end());
    for (const std::string& w : workspaces) {
      if (!going) break;
      char ws[4096], tablo[4096];
      esubC(tabs, w.c_str(), ws, sizeof ws);
      esubC(ws, "tablo", tablo, sizeof tablo);
      for (const std::string& table : gvTableList(tablo)) {
        // Class 0 makes openTable split this text again, so it has to carry directory, user and
        // table with "!" between them.
        std::string path = std::string(tablo) + "!GAV!" + table;
        if (!(going = c.add(vx_history_class_state(path.c_str(), 0, " ")))) break;
      }
    }
  }
  // The loops above leave by break and not by return, so the scheme loaded for the walk is
  // unloaded here in every case.
  tiling_unload();
  return c.state;
}

// Copies record 1 of the CNT file, the attribute table and the pal file from one coverage to the
// other. Failures: -3 and -2 when the history's or the coverage's table does not open, -4 when a
// source feature file does not, -5 when a target cannot be made, -7 when the row cannot be
// written. Each early return closes what was opened before it.
int32_t vx_history_seed_polygons(const char* coverage, const char* history) {
  int32_t st = 0, hTable = 0;
  TBLOAT(hTable, Field::of(history), 3, Field::of(""), 2, st);
  if (st != 0) return -3;
  if (TBLINF(hTable, 6) > 0) {
    TBLCLS(hTable);
    return 0;
  }
  int32_t cTable = 0;
  TBLOAT(cTable, Field::of(coverage), 3, Field::of(""), 1, st);
  if (st != 0) {
    TBLCLS(hTable);
    return -2;
  }
  int32_t cCnt = 0, hCnt = 0;
  CNTOPN(cCnt, Field::of(coverage), 1, 1, st);
  if (st != 0) {
    TBLCLS(hTable);
    TBLCLS(cTable);
    return -4;
  }
  hCnt = cntcreC(history, 2, 5);
  if (hCnt <= 0) {
    CNTCLS(cCnt);
    TBLCLS(hTable);
    TBLCLS(cTable);
    return -5;
  }
  int32_t result = 0;
  CntRecord cnt;
  CNTRDR(cCnt, 1, cnt, st);
  // A record 1 that cannot be read is left out and the result stays 0; the same holds for the row
  // and the pal record below.
  if (st == 0) {
    int32_t rec = 1;
    CNTWT(hCnt, rec, cnt);
  }
  // Attribute record 1 of C, with its history, lock and polygon id items set to 0.
  int32_t reclen = std::max(TBLINF(cTable, 2), 1);
  std::vector<char> row(static_cast<std::size_t>(reclen), ' ');
  TBLGET(cTable, 1, row, st);
  if (st == 0) {
    char base[4096];
    std::snprintf(base, sizeof base, "%s", coverage);
    // The id item is named after the coverage itself: "roads" gives "ROADS#". When a history
    // counterpart was passed, its name is first turned back.
    if (qhstnam(base)) hstnam(base, sizeof base, 1);
    char file[256];
    enameC(base, file, sizeof file);
    std::string id = std::string(file) + "#";
    for (char& ch : id) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& item : {std::string("CREATE__ID"), std::string("LOCK__ID"), id}) {
      TblItem info;
      int32_t exists = 0, e = 0;
      // The items are looked up in the source table because the row has its layout. The row is
      // then written to the history table as it is, so both tables need the same record layout.
      TBLEXI(cTable, Field::of(item), info, exists);
      if (exists) TBLENC(info, 0, Field::of(""), 0, reclen, row, e);
    }
    TBLPUT(hTable, 1, row, st);
    if (st != 0) result = -7;
  }
  CNTCLS(cCnt);
  CNTCLS(hCnt);
  if (result == 0) {
    int32_t cPal = 0, hPal = 0;
    PALOPN(cPal, Field::of(coverage), 1, 1, st);
    if (st != 0) result = -4;
    if (result == 0) {
      hPal = palcreC(history, 2, 5);
      // Set to 0 because the clean-up below closes any handle that is not 0, and a negative one
      // must not get there.
      if (hPal <= 0) result = -5, hPal = 0;
    }
    if (result == 0) {
      PalRecord pal;
      PALRDR(cPal, 1, pal, st);
      if (st == 0) {
        // The box is emptied before writing; the rest of the record is copied as read.
        BOXEMP(pal.box);
        int32_t poly = 1;
        PALWT(hPal, poly, pal);
      }
    }
    if (cPal) PALCLS(cPal);
    if (hPal) PALCLS(hPal);
  }
  TBLCLS(hTable);
  TBLCLS(cTable);
  return result;
}
