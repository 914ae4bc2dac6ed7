// VDX to coverages: the file set becomes a new workspace of a BORDER coverage and one coverage
// per listed layer, each written in table coordinates with the control points as tics and then
// moved into map coordinates by the coverage TRANSFORM against a TRANSFORM coverage that holds
// the control points' map positions and the projection.
#include <algorithm>
#include <cerrno>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "app/trans/trncov.h"
#include "app/vdxconvert/vdxconvert.h"
#include "base/afile/afile.h"
#include "gavlib/angles/angles.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/tablo.h"
#include "project/projectsys/projectsys.h"

namespace {
constexpr int32_t kMaxControl = 50;
constexpr int32_t kMaxPoints = 10000;
constexpr int32_t kWorkWords = 32000;
constexpr double kDegrees = 57.29577951308;

// The transformation's work area: static storage of the size handed over.
std::array<int32_t, kWorkWords>& workArea() {
  static std::array<int32_t, kWorkWords> w{};
  return w;
}

struct ControlPoint {
  double tx = 0, ty = 0, mx = 0, my = 0;
};
struct Header {
  int32_t projection = 0, spheroid = 0, zone = 0, units = 0;
  std::array<double, 15> params{};
  std::vector<ControlPoint> control;
};

void inform(const char* text) { INFORM(Field::of(text)); }
void inform(const char* text, std::string_view a) {
  MESCHR(Field::of(a));
  INFORM(Field::of(text));
}

// After a "Cannot open" message: the file as the opener names it and why it cannot be read,
// for the command's last line.
void whyNot(std::string_view name) {
  std::string path = gvExpandName(name, -17);
  gvHoldReason(path + ": " + gvOpenFailure(path));
}

// Why the workspace cannot be made there, for the command's last line.
void whyNotCreated(const Chars<128>& workspace) {
  gvHoldReason(workspace.str() + ": " + gvCreateFailure(workspace.str()));
}

// Why the header of the VDX file could not be read at the line: the file is empty, ends before
// that line, or holds something else there.
void whyNotHeader(std::string_view name, int32_t line) {
  std::string path = gvExpandName(name, -17);
  std::ifstream in(path);
  std::string rec;
  int32_t lines = 0;
  while (lines < line && std::getline(in, rec)) ++lines;
  if (lines == 0) gvHoldReason(path + ": The file is empty");
  else if (lines < line)
    gvHoldReason(path + " is cut short: it ends before line " + std::to_string(line) + " of its header");
  else
    gvHoldReason(path + " is not a VDX file: line " + std::to_string(line) + " is not a VDX header line");
}

bool skip(int32_t unit) {
  std::string line;
  return gvFormatRead(unit, "(A)", {line}) == kFmtOk;
}

// A record cut short (a truncated or damaged file) must not pass for blank-padded values: a
// missing coordinate would read as 0 and a cut field without its point as a value a thousand
// times smaller. A record reaches its last field when it holds that field whole, or the part of
// it that is there is a number written with its decimal point (a left-justified value).
bool reaches(std::string_view rec, std::size_t start, std::size_t width) {
  if (rec.size() >= start + width) return true;
  if (rec.size() <= start) return false;
  std::string_view part = rec.substr(start);
  return part.find('.') != std::string_view::npos && part.find_first_not_of(" .") != std::string_view::npos;
}

// One record read as it stands; false at the end of the file or on a read failure.
bool record(int32_t unit, std::string& rec) { return gvFormatRead(unit, "(A)", {rec}) == kFmtOk; }

// Reads one record with the format, which must reach column start + width (1-based end).
bool readChecked(int32_t unit, std::string_view format, std::size_t start, std::size_t width, FormatInList values) {
  std::string rec;
  if (!record(unit, rec) || !reaches(rec, start, width)) return false;
  std::size_t used = 0;
  return gvFormatParse(format, std::span<const std::string>(&rec, 1),
                       std::span<const FormatIn>(values.begin(), values.size()), used) == kFmtOk;
}

// The header: 0, or the number of the line that could not be read.
int32_t readHeader(int32_t unit, Header& h) {
  int32_t line = 0;
  auto next = [&] { return ++line; };
  auto skipLine = [&] { next(); return skip(unit); };
  if (!skipLine()) return line;
  next();
  if (gvFormatRead(unit, "(47X,I3,11X,I3)", {h.projection, h.spheroid}) != kFmtOk) return line;
  if (!skipLine() || !skipLine()) return line;
  for (int k = 0; k < 3; ++k) {
    next();
    if (gvFormatRead(unit, "(10X,5F15.4)", {std::span<double>(h.params).subspan(5 * k, 5)}) != kFmtOk)
      return line;
  }
  next();
  if (gvFormatRead(unit, "(10X,I5,10X,I5)", {h.zone, h.units}) != kFmtOk) return line;
  int32_t n = 0;
  next();
  if (gvFormatRead(unit, "(47X,I3)", {n}) != kFmtOk) return line;
  if (n < 4) n = 4;
  if (n > kMaxControl) return line;
  for (int k = 0; k < 3; ++k)
    if (!skipLine()) return line;
  h.control.resize(static_cast<std::size_t>(n));
  for (ControlPoint& c : h.control) {
    next();
    if (!readChecked(unit, "(7X,2F8.3,31X,F19.8)", 54, 19, {c.tx, c.ty, c.mx})) return line;
    next();
    if (!readChecked(unit, "(54X,F19.8)", 54, 19, {c.my})) return line;
  }
  return 0;
}

// n points as x-y pairs, ten numbers of `width` columns after `lead` blank columns per record,
// at most kMaxPoints. A read of no points still takes its one (empty) line, which is what the
// writer puts there. Every record must reach its last number (see reaches).
bool readPoints(int32_t unit, const char* format, std::size_t lead, std::size_t width, int32_t n,
                std::vector<double>& xy) {
  if (n < 0 || n > kMaxPoints) return false;
  xy.assign(2 * static_cast<std::size_t>(n), 0.0);
  if (n == 0) return skip(unit);
  std::vector<std::string> recs;
  for (std::size_t left = xy.size(); left > 0;) {
    std::size_t on = std::min<std::size_t>(left, 10);
    std::string rec;
    if (!record(unit, rec) || !reaches(rec, lead + (on - 1) * width, width)) return false;
    recs.push_back(std::move(rec));
    left -= on;
  }
  std::size_t used = 0;
  const FormatIn values[] = {std::span<double>(xy)};
  return gvFormatParse(format, recs, values, used) == kFmtOk && used == recs.size();
}

// One code table being written: its handle, the eight items and the row counter.
struct CodeTable {
  int32_t handle = 0, rows = 0;
  bool open = false;
  std::array<TblItem, 8> items{};
  void close() {
    if (open) TBLCLS(handle);
    open = false;
  }
};
// The label values of one arc or label.
struct LabelValues {
  double x = 0, y = 0, size = 0, angle = 0;
  int32_t szlbl = 0, ifontf = 0;
  Chars<52> text;
};

// The state of one call: what a failure must close and where it must return.
struct Reader {
  Header header;
  VdxFileSet set;
  Chars<128> initial, workspace;
  int32_t menus = -1, unit = -1;
  bool entered = false, coverOpen = false;
  Chars<128> cover;
  CodeTable table;

  // text null: the failure was said already.
  bool fail(const char* text, std::string_view arg = {}) {
    if (!arg.empty()) MESCHR(Field::of(arg));
    if (text) INFORM(Field::of(text));
    if (unit >= 0) ACLOSE(unit);
    unit = -1;
    table.close();
    if (coverOpen) COVCLS(cover);
    coverOpen = false;
    if (menus >= 0) ACLOSE(menus);
    menus = -1;
    if (entered) {
      int32_t st = 0;
      WRKSET(initial, st);
    }
    return false;
  }
  bool enter() {
    int32_t st = 0;
    WRKSET(workspace, st);
    if (st != 0) return fail(" Cannot move into workspace %1%.", workspace.view());
    return true;
  }

  bool tics(const std::string& cov, bool map) {
    int32_t h = 0, st = 0;
    TICOPN(h, Field::of(cov), 2, 1, st);
    if (st != 0) return fail(" Cannot open %1%.TIC.", cov);
    for (std::size_t i = 0; i < header.control.size(); ++i) {
      const ControlPoint& c = header.control[i];
      TICWT(h, static_cast<int32_t>(i + 1), map ? c.mx : c.tx, map ? c.my : c.ty, st);
      if (st != 0) {
        TICCLS(h);
        return fail(" Error during writing %1%.TIC.", cov);
      }
    }
    TICCLS(h);
    return true;
  }
  bool create(const std::string& cov) {
    int32_t st = 0;
    CCREAT(Field::of(cov), st);
    if (st == 0) COVCRE(Field::of(cov), st);
    if (st != 0) return fail(" Cannot create coverage %1%.", cov);
    cover.set(cov);
    coverOpen = true;
    return true;
  }
  // The tics go first: EXTCOV keeps them (the boundary does not depend on them) and builds the
  // TIC and BND tables once, where tics written after it would write its corner tics over.
  bool finish(const std::string& cov) {
    COVCLS(cover);
    coverOpen = false;
    if (!tics(cov, false)) return false;
    int32_t st = 0;
    EXTCOV(Field::of(cov), 4, st);
    if (st != 0) return fail(" Cannot create %1%.BND.", cov);
    return true;
  }
  // The coverage in table coordinates replaced by its transform into map coordinates.
  bool transform(const std::string& cov) {
    inform(" Transforming coverage %1%...", cov);
    int32_t st = 0;
    CCOPY(Field::of("TRANSFORM"), Field::of("TEMPCOVER"), st);
    if (st != 0) return fail(" Cannot copy TRANSFORM coverage.");
    TRNCOV(Field::of(cov), Field::of("TEMPCOVER"), 1, kWorkWords, workArea());
    CDELET(Field::of(cov), st);
    if (st != 0) return fail(" Cannot delete %1% coverage.", cov);
    Chars<128> path;
    ANAME(Field::of(cov), path, 0);
    KLTABLO(path, 2, st);
    CRENAM(Field::of("TEMPCOVER"), Field::of(cov), st);
    if (st != 0) return fail(" Cannot rename TEMPCOVER coverage.");
    return true;
  }

  bool defineTable(const std::string& cov, const char* suffix) {
    int32_t st = 0;
    vdxDefineCodeTable(Field::of(cov), suffix, table.handle, st);
    std::string s(suffix);
    if (st == -1) return fail((" Cannot create " + s + " file.").c_str());
    table.open = true;
    table.rows = 0;
    if (st != 0) return fail((" Cannot add an item to " + s + " file.").c_str());
    Chars<128> dir;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(Field::of(cov), dir, user, prefix);
    for (std::size_t i = 0; i < 8; ++i) {
      std::string name = i == 0 ? std::string(prefix.view()) + "-ID" : kVdxItems[i - 1].name;
      int32_t exists = 0;
      TBLEXI(table.handle, Field::of(name), table.items[i], exists);
      if (!exists) return fail(" Cannot get information about an item.");
    }
    return true;
  }
  bool row(const char* suffix, int32_t id, const LabelValues& v) {
    std::vector<char> buf(kVdxRowBytes, ' ');
    const double values[7] = {static_cast<double>(id), v.x, v.y, v.size, v.angle,
                              static_cast<double>(v.szlbl), static_cast<double>(v.ifontf)};
    int32_t st = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      if (i < 7) TBLENC(table.items[i], values[i], Field::of(" "), 52, kVdxRowBytes, buf, st);
      else TBLENC(table.items[i], 0.0, v.text, 52, kVdxRowBytes, buf, st);
      if (st != 0) return fail(" Cannot encode an item.");
    }
    TBLPUT(table.handle, ++table.rows, buf, st);
    if (st != 0) return fail((std::string(" Cannot add a record to ") + suffix + " file.").c_str());
    return true;
  }

  bool border(const std::vector<double>& xy);
  bool layer(const std::string& cov);
};

bool Reader::border(const std::vector<double>& xy) {
  inform(" Creating coverage BORDER...");
  C32BIT();
  if (!create("BORDER")) return false;
  PUTLIN(1, static_cast<int32_t>(xy.size() / 2), xy);
  if (!finish("BORDER")) return false;
  return true;
}

bool Reader::layer(const std::string& cov) {
  int32_t st = 0;
  WRKSET(initial, st);
  std::string arcFile = set.arcs(cov, 'C');
  AOPEN(unit, Field::of(arcFile), st);
  if (st != 0) {
    arcFile = set.arcs(cov, 'L');
    AOPEN(unit, Field::of(arcFile), st);
  }
  if (st != 0) {
    unit = -1;
    inform(" Warning: cannot open file %1%.", arcFile.substr(0, arcFile.size() - 1) + "{C,L}");
    return enter();
  }
  int32_t labels = -1;
  std::string labFile = set.labels(cov);
  AOPEN(labels, Field::of(labFile), st);
  if (st != 0) {
    labels = -1;
    inform(" Warning: cannot open file %1%.", labFile);
  }
  auto closeLabels = [&]() {
    if (labels >= 0) ACLOSE(labels);
    labels = -1;
  };
  if (!enter()) return closeLabels(), false;
  inform(" Creating coverage %1%...", cov);
  C32BIT();
  if (!create(cov)) return closeLabels(), false;

  // Arcs with their label lines into the ACODE table.
  if (!defineTable(cov, "ACODE")) return closeLabels(), false;
  int32_t lastr = 0, count = 0, d1 = 0, d2 = 0;
  char kind = arcFile.back();
  auto readError = [&](const char* which) {
    MESINT(lastr);
    closeLabels();
    return fail((std::string(" Error during reading ") + which + ". (LASTR=%1%)").c_str());
  };
  const char* arcKind = kind == 'C' ? "C-file" : "L-file";
  if (gvFormatRead(unit, "(I5,I6,I4)", {count, d1, d2}) != kFmtOk || count < 0) return readError(arcKind);
  std::vector<double> xy;
  for (int32_t a = 0; a < count; ++a) {
    int32_t id = 0, i1 = 0, n = 0, i3 = 0, i4 = 0;
    double f1 = 0, f2 = 0;
    std::array<double, 6> f6{};
    Chars<2> mark;
    if (gvFormatRead(unit, "(I6,I4,3I5,F5.2,A2,F10.2,6F7.3)",
                     {id, i1, n, i3, i4, f1, Text(mark), f2, std::span<double>(f6)}) != kFmtOk)
      return readError(arcKind);
    if (!readPoints(unit, "(6X,10F7.3)", 6, 7, n, xy)) return readError(arcKind);
    LabelValues v;
    if (mark.view() != "") {
      if (gvFormatRead(unit, "(6X,4F6.2,I3,I1,A52)", {v.x, v.y, v.size, v.angle, v.szlbl, v.ifontf, Text(v.text)}) !=
          kFmtOk)
        return readError(arcKind);
    }
    if (id > 0) {
      PUTLIN(id, n, xy);
      if (!row("ACODE", id, v)) return closeLabels(), false;
    }
    lastr = id;
  }
  ACLOSE(unit);
  unit = -1;
  table.close();

  // Label points into the PCODE table.
  if (labels >= 0) {
    unit = labels;
    labels = -1;
    if (!defineTable(cov, "PCODE")) return false;
    lastr = 0;
    if (gvFormatRead(unit, "(I5,I6,I4)", {count, d1, d2}) != kFmtOk || count < 0) return readError("A-file");
    for (int32_t k = 0; k < count; ++k) {
      int32_t id = 0, second = 0;
      LabelValues v;
      if (!readChecked(unit, "(I6,I5,F6.3,F6.3,F6.2,F6.2,I2,I1,A52)", 17, 6,
                       {id, second, v.x, v.y, v.size, v.angle, v.szlbl, v.ifontf, Text(v.text)}))
        return readError("A-file");
      if (id > 0) {
        std::array<double, 2> pt{v.x, v.y};
        PUTPNT(id, pt);
        lastr = id;
        if (!row("PCODE", id, v)) return false;
      }
    }
    ACLOSE(unit);
    unit = -1;
    table.close();
  }
  return finish(cov) && transform(cov);
}
}  // namespace

void vdxWorkspaceTaken(CText typed, const std::string& full, long holder) {
  MESCHR(typed);
  INFORM(Field::of(" Cannot create workspace %1%."));
  if (holder == 0) holder = gvJournalWorkspaceHolder(full);
  MESCHR(typed);
  if (holder != 0) {
    MESINT(static_cast<int32_t>(holder));
    INFORM(Field::of(" Workspace %1% is being made by another run (process %2%)."));
  } else {
    INFORM(Field::of(" %1% already exists; the workspace is built only under a new name."));
  }
}

void VDXCOV(CText vdxfile, CText workspace, int32_t& status, void (*made)()) {
  status = -1;
  Reader r;
  WRKGET(r.initial);
  ANAME(workspace, r.workspace, 0);
  r.set = VdxFileSet::of(vdxfile);

  int32_t st = 0;
  AOPEN(r.unit, vdxfile, st);
  if (st != 0) {
    r.unit = -1;
    r.fail(" Cannot open VDX-file.");
    return whyNot(Field::view(vdxfile));
  }
  if (int32_t line = readHeader(r.unit, r.header)) {
    r.fail(" Error during reading VDX-file.");
    return whyNotHeader(Field::view(vdxfile), line);
  }
  ACLOSE(r.unit);
  r.unit = -1;

  AOPEN(r.unit, Field::of(r.set.border()), st);
  if (st != 0) {
    r.unit = -1;
    r.fail(" Cannot open BORDER-file.");
    return whyNot(r.set.border());
  }
  int32_t n = 0;
  std::vector<double> border;
  if (gvFormatRead(r.unit, "(I5)", {n}) != kFmtOk || !readPoints(r.unit, "(10F8.3)", 0, 8, n, border))
    return r.fail(" Error during reading BORDER-file."), void();
  ACLOSE(r.unit);
  r.unit = -1;

  AOPEN(r.menus, Field::of(r.set.menus()), st);
  if (st != 0) {
    r.menus = -1;
    r.fail(" Cannot open MENUS-file.");
    return whyNot(r.set.menus());
  }

  inform(" Creating workspace %1%...", Field::view(workspace));
  // Recorded in the run journal of the workspace it is made in: a killed run's half-built
  // workspace is removed by the next command there, as its coverages would be.
  // Made here, under the lock of the directory that holds it: of two runs making one workspace
  // the second finds the first's name taken.
  long holder = 0;
  int err = gvJournalMakeDirectory(r.workspace.str(), holder);
  if (err == EEXIST) return vdxWorkspaceTaken(workspace, r.workspace.str(), holder), r.fail(nullptr), void();
  if (err != 0) return r.fail(" Cannot create workspace %1%.", Field::view(workspace)), whyNotCreated(r.workspace);
  if (made) made();
  WRKCRE(r.workspace, st);
  if (st != 0) return r.fail(" Cannot create workspace %1%.", Field::view(workspace)), whyNotCreated(r.workspace);
  // Its tables go where those of the workspace it is made in go (a database, or files).
  if (!gvTabloTakeStoreSetting(r.initial.str() + "/tablo", r.workspace.str() + "/tablo"))
    return r.fail(" Cannot create workspace %1%.", Field::view(workspace)), void();
  WRKSET(r.workspace, st);
  if (st != 0) return r.fail(" Cannot move into workspace %1%.", Field::view(workspace)), void();
  r.entered = true;

  if (!r.border(border)) return;

  // The control points in map coordinates, with the map projection.
  C64BIT();
  CCREAT(Field::of("TRANSFORM"), st);
  if (st == 0) COVCRE(Field::of("TRANSFORM"), st);
  if (st != 0) return r.fail(" Cannot create coverage TRANSFORM."), void();
  COVCLS(Field::of("TRANSFORM"));
  if (!r.tics("TRANSFORM", true)) return;
  EXTCOV(Field::of("TRANSFORM"), 4, st);
  if (st != 0) return r.fail(" Cannot create TRANSFORM.BND."), void();
  {
    std::array<double, 15> p = r.header.params;
    p[0] = p[1] = 0;
    for (std::size_t i = 2; i <= 5; ++i) {
      p[i] /= kDegrees;
      PRJRDM(p[i]);
    }
    Chars<128> cov("TRANSFORM");
    Chars<1> zname(" ");
    Chars<80> format;
    int32_t kind = 1, flip = 2, quadrant = 1, zunits = 0, densify = 0, generalize = 0, datum = 1;
    double xs = 0, ys = 0, uf = 0, zf = 0, dd = 0, gd = 0;
    Header& h = r.header;
    PRJCL1(cov, kind, flip, xs, ys, quadrant, h.projection, h.zone, h.units, uf, zunits, zf, zname, h.spheroid, p,
           format, densify, dd, generalize, gd, datum, st);
    if (st != 0) return r.fail(" Error during writing TRANSFORM.PRJ."), void();
  }
  if (!r.transform("BORDER")) return;

  int32_t layers = 0;
  if (gvFormatRead(r.menus, "(I5)", {layers}) != kFmtOk) return r.fail(" Error during reading MENUS-file."), void();
  for (int32_t i = 0; i < layers; ++i) {
    Chars<20> name;
    if (gvFormatRead(r.menus, "(A20)", {Text(name)}) != kFmtOk)
      return r.fail(" Error during reading MENUS-file."), void();
    std::string cov = vdxLayer6(name.view());
    if (cov.empty()) continue;
    // A layer name becomes a coverage in the new workspace and part of file names beside the
    // VDX file: one that would reach another directory is refused.
    if (cov.find('/') != std::string::npos || cov == "." || cov == "..") {
      inform(" Warning: layer name %1% is not a coverage name; the layer is skipped.", cov);
      continue;
    }
    if (!r.layer(cov)) return;
  }
  CDELET(Field::of("TRANSFORM"), st);
  ACLOSE(r.menus);
  r.menus = -1;
  WRKSET(r.initial, st);
  status = 0;
}
