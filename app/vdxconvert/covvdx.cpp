// Coverages to VDX: the layer list, the border file and per coverage an arc file (".L") with the
// text of its ACODE rows and a label file (".A") with its PCODE rows. Coordinates are written
// shifted by the lower-left corner of the border arc and divided by 1000.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/vdxconvert/vdxconvert.h"
#include "base/afile/afile.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {

constexpr int32_t kListSlots = 100;
constexpr int32_t kNameWidth = 128;
// Points of one arc: as many as the VDX reader holds, so every arc written can be read back.
constexpr std::size_t kMaxPoints = 10000;
// The name code of the text-file routines' name expansion.
constexpr int32_t kUserFileCode = -17;

using Name = Chars<128>;

void inform(const char* text) { INFORM(Field::of(text)); }
void inform(const char* text, std::string_view a) {
  MESCHR(Field::of(a));
  INFORM(Field::of(text));
}
void inform(const char* text, std::string_view a, std::string_view b) {
  MESCHR(Field::of(a));
  MESCHR(Field::of(b));
  INFORM(Field::of(text));
}

// SZLBL and IFONTF are written as integers: the value truncated, kept inside 32 bits.
int32_t truncated(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  v = std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                 static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(v);
}

using gvtext::upper;

// A code table opened for reading with the seven label items found in it.
struct CodeTable {
  int32_t handle = 0;
  bool open = false;
  bool complete = false;  // open and every label item present
  int32_t count = 0, reclen = 0;
  std::string name;  // "<prefix>.ACODE" for messages
  std::array<TblItem, kVdxLabelItems> items{};

  void close() {
    if (open) TBLCLS(handle);
    open = complete = false;
  }
};

// Decoded label values of one row: XLABEL, YLABEL, SIZE, ANGLE, SZLBL, IFONTF and the text.
struct LabelRow {
  std::array<double, kVdxLabelItems> v{};
  std::string text;
};

// Everything a failure has to close.
struct Opened {
  int32_t unit = -1;
  bool cover = false;
  Name cov;
  CodeTable table;

  void closeUnit() {
    if (unit >= 0) ACLOSE(unit);
    unit = -1;
  }
  void closeAll() {
    closeUnit();
    table.close();
    if (cover) COVCLS(cov);
    cover = false;
  }
};

// Opens the code table and checks its items; a missing table or item gives the warnings and
// leaves the table incomplete (no label records from it). A table that exists but cannot be
// opened (damaged) is a failure: false after its message, since its labels would be lost.
bool openCodeTable(CText cov, const char* suffix, const char* consequence, CodeTable& t) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cov, dir, user, prefix);
  t.name = std::string(prefix.view()) + "." + suffix;
  int32_t st = 0;
  TBLOPN(Field::of(t.name), dir, user, 1, t.handle, t.count, t.reclen, st);
  if (st == -1) {
    inform(" Warning: TABLO file %1% does not exist.", t.name);
    inform(consequence);
    return true;
  }
  if (st != 0) {
    inform(" Cannot open TABLO file %1%.", t.name);
    return false;
  }
  t.open = true;
  t.complete = true;
  for (int32_t i = 0; i < kVdxLabelItems; ++i) {
    Chars<32> item(kVdxItems[static_cast<std::size_t>(i)].name);
    int32_t exists = 0;
    TBLEXI(t.handle, item, t.items[static_cast<std::size_t>(i)], exists);
    if (!exists) {
      inform(" Warning: TABLO file %1% does not contain item %2%.", t.name, item.view());
      inform(consequence);
      t.complete = false;
    }
  }
  return true;
}

// Reads row k and decodes its seven items; false after the failure's message.
bool readRow(CodeTable& t, int32_t k, LabelRow& row) {
  std::vector<char> buf(static_cast<std::size_t>(std::max(t.reclen, 1)), ' ');
  int32_t st = 0;
  TBLGET(t.handle, k, buf, st);
  if (st != 0) {
    inform(" Cannot read from TABLO file %1%.", t.name);
    return false;
  }
  Chars<128> text;
  for (int32_t i = 0; i < kVdxLabelItems; ++i) {
    const char* name = kVdxItems[static_cast<std::size_t>(i)].name;
    Chars<32> item(name);
    TblItem info;
    int32_t exists = 0;
    TBLEXI(t.handle, item, info, exists);
    if (!exists) {
      inform(" Cannot read item from TABLO file %1%.", t.name);
      return false;
    }
    TBLDEC(buf, t.reclen, info, row.v[static_cast<std::size_t>(i)], text, st);
    if (st != 0) {
      inform(" Cannot decode item %1%.", name);
      return false;
    }
  }
  row.text = text.str();
  return true;
}

// Table coordinates of a map point.
double table(double v, double origin) { return (v - origin) / 1000.0; }

// A file's name as it is on disk: expanded, its own component lower-cased, as ACREAT makes it.
std::string diskName(const std::string& path) {
  return gvLowerName(gvExpandName(path, kUserFileCode));
}

// One value's field of a record: its name for messages and its edit descriptor.
struct Column {
  const char* name;
  const char* edit;  // "(F7.3)", "(I5)", ...
};

// Every file of the set is written under a temporary name beside its own; the set takes its
// names only when all of it is complete, so a failed run leaves an existing set as it was.
struct Writer {
  VdxFileSet set;
  double x0 = 0, y0 = 0;
  Opened open;
  std::vector<double> xy = std::vector<double>(2 * kMaxPoints);
  std::vector<std::string> temps;   // written and finished, waiting for the set's end
  std::vector<std::string> stale;   // old ".C" files that the set's end removes
  std::string current, currentPath;  // the temporary file open on the unit, and its own name

  bool create(const std::string& path) {
    int32_t st = -1, dir = -1;
    std::string final = gvExportPath(path);
    if (!final.empty()) DEXIST(Field::of(final), dir);
    if (!final.empty() && dir != 0) {
      current = gvExportTemp(final);
      currentPath = path;
      ACREAT(open.unit, Field::of(current), st);
    }
    if (st != 0) {
      open.unit = -1;
      if (!current.empty()) gvExportDrop(current);
      current.clear();
      inform(" Cannot create file %1%.", path);
      gvHoldReason(path + ": " + gvCreateFailure(final.empty() ? path : final));
      return false;
    }
    return true;
  }
  // Flushes and closes the file being written: false after the message when any write of it,
  // its flush or its close failed.
  bool finish() {
    int err = 0;
    gvUnitFinish(open.unit, err);
    open.closeUnit();
    temps.push_back(current);
    current.clear();
    if (err == 0) return true;
    inform(" Cannot write into file %1%: %2%.", currentPath, std::strerror(err));
    return false;
  }
  // Gives every file of the set its name, after removing the stale ".C" files; false after the
  // message.
  bool commit() {
    for (const std::string& p : stale) {
      int32_t st = 0;
      ADELET(Field::of(p), st);
      if (st != 0) {
        inform(" Cannot delete file %1%.", p);
        return false;
      }
    }
    for (const std::string& t : temps) {
      int err = gvExportCommit(t);
      if (err == 0) continue;
      inform(" Cannot rename file %1%: %2%.", t, std::strerror(err));
      return false;
    }
    temps.clear();
    return true;
  }
  void drop() {
    open.closeAll();
    if (!current.empty()) gvExportDrop(current);
    current.clear();
    for (const std::string& t : temps) gvExportDrop(t);
    temps.clear();
  }
  // A value too wide for its field would be written as asterisks and the set could not be
  // read back: false after naming the file, the field and the value.
  bool fits(const std::string& path, const Column& c, double v) {
    int64_t before = gvFormatOverflows();
    std::string probe;
    gvFormatString(probe, c.edit, {v});
    if (gvFormatOverflows() == before) return true;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    tooWide(path, c, text);
    return false;
  }
  bool fits(const std::string& path, const Column& c, int32_t v) {
    int64_t before = gvFormatOverflows();
    std::string probe;
    gvFormatString(probe, c.edit, {v});
    if (gvFormatOverflows() == before) return true;
    tooWide(path, c, std::to_string(v));
    return false;
  }
  void tooWide(const std::string& path, const Column& c, const std::string& value) {
    MESCHR(Field::of(diskName(path)));
    MESCHR(Field::of(std::string(c.name) + " " + c.edit));
    MESCHR(Field::of(value));
    INFORM(Field::of(" File %1%: value %3% does not fit field %2%."));
  }
  // Drops every file this run wrote: a set that stopped part way is not left to be read, and
  // the files that had those names stay as they were.
  void discard() { drop(); }
  bool tooWideFail() {
    discard();
    return false;
  }
  bool write(const std::string& path, std::string_view format, FormatOutList values) {
    if (gvFormatWrite(open.unit, format, values) == kFmtOk) return true;
    inform(" Cannot write into file %1%.", path);
    return false;
  }
  bool write(const std::string& path, std::string_view format, std::span<const FormatOut> values) {
    if (gvFormatWrite(open.unit, format, values) == kFmtOk) return true;
    inform(" Cannot write into file %1%.", path);
    return false;
  }
  // The points of an arc in table coordinates, five to a line; each must fit `edit`. False
  // after the failure's message, with everything closed.
  bool writePoints(const std::string& path, std::string_view format, const char* edit, int32_t n) {
    std::vector<double> t(2 * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < t.size(); i += 2) {
      t[i] = table(xy[i], x0);
      t[i + 1] = table(xy[i + 1], y0);
    }
    // Formatted once; only when a field came out as asterisks are the values probed one by
    // one, for the message that names the first.
    int64_t before = gvFormatOverflows();
    FormatOut pts{std::span<const double>(t)};
    std::vector<std::string> records;
    if (gvFormatRecords(format, std::span<const FormatOut>(&pts, 1), records) != kFmtOk) {
      inform(" Cannot write into file %1%.", path);
      return fail();
    }
    if (gvFormatOverflows() != before)
      for (std::size_t i = 0; i < t.size(); i += 2)
        if (!fits(path, {"x", edit}, t[i]) || !fits(path, {"y", edit}, t[i + 1])) return tooWideFail();
    for (const std::string& r : records)
      if (gvUnitWrite(open.unit, r) != 0) {
        inform(" Cannot write into file %1%.", path);
        return fail();
      }
    return true;
  }

  // The VDX direction reads a layer's ".C" arc file before its ".L": a ".C" left from an
  // earlier set in this directory would be taken instead of the ".L" written now. Both names
  // that reading tries (lower-cased, then as given) are removed when the set is complete.
  bool removeStaleArcs(const std::string& name) {
    std::string typed = gvExpandName(set.arcs(name, 'C'), kUserFileCode);
    for (const std::string& p : {gvLowerName(typed), typed}) {
      int32_t exists = 0, dir = 0;
      MEXIST(Field::of(p), exists);
      DEXIST(Field::of(p), dir);
      if (exists != 0 || dir == 0) continue;
      if (std::find(stale.begin(), stale.end(), p) == stale.end()) stale.push_back(p);
    }
    return true;
  }

  bool fail() {
    open.closeAll();
    return false;
  }

  bool layerList(const std::vector<std::string>& layers);
  bool border(const std::string& borderCov);
  bool layer(const std::string& path, const std::string& name);
};

bool Writer::layerList(const std::vector<std::string>& layers) {
  std::string path = set.menus();
  if (!create(path)) return false;
  if (!write(path, "(I5)", {static_cast<int32_t>(layers.size())})) return fail();
  for (const std::string& l : layers)
    if (!write(path, "(A)", {std::string_view(l)})) return fail();
  return finish() || fail();
}

bool Writer::border(const std::string& borderCov) {
  inform(" Converting coverage BORDER...");
  int32_t st = 0;
  open.cov.set(borderCov);
  COVOPN(open.cov, st);
  if (st != 0) {
    inform(" Cannot open coverage %1%.", borderCov);
    return false;
  }
  open.cover = true;
  int32_t id = 0, n = 0;
  GETLIN(id, n, xy, st);
  if (st != 0) {
    inform(" Cannot read from coverage %1%.", borderCov);
    return fail();
  }
  x0 = y0 = 0;
  for (int32_t i = 0; i < n; ++i) {
    double x = xy[2 * static_cast<std::size_t>(i)], y = xy[2 * static_cast<std::size_t>(i) + 1];
    if (i == 0 || x < x0) x0 = x;
    if (i == 0 || y < y0) y0 = y;
  }
  COVCLS(open.cov);
  open.cover = false;
  std::string path = set.border();
  if (!create(path)) return false;
  if (!write(path, "(I5)", {n})) return fail();
  if (!writePoints(path, "(10F8.3)", "(F8.3)", n)) return false;
  if (!finish()) return fail();
  return true;
}

bool Writer::layer(const std::string& path, const std::string& name) {
  inform(" Converting coverage %1%...", name);
  Name cov(path);
  int32_t st = 0;
  open.cov = cov;
  COVOPN(cov, st);
  if (st != 0) {
    inform(" Cannot open coverage %1%.", name);
    return false;
  }
  open.cover = true;
  int32_t ch = 0, narcs = 0;
  ARCOPN(ch, cov, 1, 1, st);
  if (st != 0) {
    inform(" Cannot open ARC for coverage %1%.", name);
    return fail();
  }
  ARCREC(ch, narcs);
  ARCCLS(ch);

  // Arc file.
  std::string arcFile = set.arcs(name, 'L');
  if (!create(arcFile)) return fail();
  if (!fits(arcFile, {"number of arcs", "(I5)"}, narcs)) return tooWideFail();
  if (!write(arcFile, "(I5,I6,I4)", {narcs, 0, 0})) return fail();
  if (!removeStaleArcs(name)) return fail();
  if (!openCodeTable(cov, "ACODE", " Label records will not be created.", open.table)) return fail();
  for (int32_t k = 1; k <= narcs; ++k) {
    int32_t id = 0, n = 0;
    GETLIN(id, n, xy, st);
    if (st != 0) {
      inform(" Cannot read from coverage %1%.", name);
      return fail();
    }
    LabelRow row;
    bool labels = open.table.complete;
    if (labels && !readRow(open.table, k, row)) return fail();
    bool marked = labels && truncated(row.v[4]) != 0;
    const char* mark = marked ? "LC" : "  ";
    if (!fits(arcFile, {"arc number", "(I6)"}, k) || !fits(arcFile, {"number of points", "(I5)"}, n))
      return tooWideFail();
    if (marked && !(fits(arcFile, {"XLABEL", "(F6.2)"}, row.v[0]) &&
                    fits(arcFile, {"YLABEL", "(F6.2)"}, row.v[1]) &&
                    fits(arcFile, {"SIZE", "(F6.2)"}, row.v[2]) &&
                    fits(arcFile, {"ANGLE", "(F6.2)"}, row.v[3]) &&
                    fits(arcFile, {"SZLBL", "(I3)"}, truncated(row.v[4])) &&
                    fits(arcFile, {"IFONTF", "(I1)"}, truncated(row.v[5]))))
      return tooWideFail();
    if (!write(arcFile, "(I6,I4,3I5,F5.2,A2,F10.2,6F7.3)",
               {k, 1, n, 0, 0, 0.0, mark, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}))
      return fail();
    if (!writePoints(arcFile, "(6X,10F7.3)", "(F7.3)", n)) return false;
    if (marked && !write(arcFile, "(6X,4F6.2,I3,I1,A)",
                         {row.v[0], row.v[1], row.v[2], row.v[3], truncated(row.v[4]),
                          truncated(row.v[5]), std::string_view(row.text)}))
      return fail();
  }
  if (!finish()) return fail();
  open.table.close();

  // Label file.
  int32_t nlabels = 0;
  LABOPN(ch, cov, 1, 1, st);
  if (st == 0) {
    LABREC(ch, nlabels);
    LABCLS(ch);
  }
  if (nlabels == 0) {
    inform(" Warning: coverage %1% has no LAB file.", name);
    inform(" A-file for this coverage will not be created.");
  } else {
    if (!openCodeTable(cov, "PCODE", " A-file for this coverage will not be created.", open.table))
      return fail();
  }
  if (nlabels > 0 && open.table.complete) {
    std::string labFile = set.labels(name);
    if (!create(labFile)) return fail();
    if (!fits(labFile, {"number of labels", "(I5)"}, nlabels)) return tooWideFail();
    if (!write(labFile, "(I5,I6,I4)", {nlabels, 0, 0})) return fail();
    for (int32_t k = 1; k <= nlabels; ++k) {
      int32_t id = 0;
      std::array<double, 2> pt{};
      GETPNT(id, pt, st);
      if (st != 0) {
        inform(" Cannot read from coverage %1%.", name);
        return fail();
      }
      LabelRow row;
      if (!readRow(open.table, k, row)) return fail();
      if (!(fits(labFile, {"label number", "(I6)"}, k) && fits(labFile, {"label id", "(I5)"}, id) &&
            fits(labFile, {"x", "(F6.3)"}, table(pt[0], x0)) &&
            fits(labFile, {"y", "(F6.3)"}, table(pt[1], y0)) &&
            fits(labFile, {"SIZE", "(F6.2)"}, row.v[2]) &&
            fits(labFile, {"ANGLE", "(F6.2)"}, row.v[3]) &&
            fits(labFile, {"SZLBL", "(I2)"}, truncated(row.v[4])) &&
            fits(labFile, {"IFONTF", "(I1)"}, truncated(row.v[5]))))
        return tooWideFail();
      if (!write(labFile, "(I6,I5,2F6.3,2F6.2,I2,I1,A)",
                 {k, id, table(pt[0], x0), table(pt[1], y0), row.v[2], row.v[3], truncated(row.v[4]),
                  truncated(row.v[5]), std::string_view(row.text)}))
        return fail();
    }
    if (!finish()) return fail();
  }
  open.closeAll();
  return true;
}

}  // namespace

namespace {
bool writeSet(Writer& w, CText workspace);
}  // namespace

void COVVDX(CText workspace, CText vdxfile, int32_t& status) {
  status = -1;
  Writer w;
  w.set = VdxFileSet::of(vdxfile);
  std::string why;
  if (gvExportGuard(gvExportPath(w.set.menus()), why) != 0) {
    inform(" VDX file set %1% refused: %2%.", Field::view(vdxfile), why);
    return;
  }
  if (writeSet(w, workspace) && w.commit()) {
    status = 0;
    return;
  }
  w.drop();
}

namespace {
// Why a workspace cannot be listed, for the line after the message: the system's reason, or
// that the directory has no TABLO directory.
std::string workspaceFailure(const std::string& ws) {
  struct stat st{};
  if (::stat(ws.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  std::string tablo = ws + "/tablo";
  if (::stat(tablo.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "Not a workspace: it has no tablo directory";
  if (::access(ws.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return "The workspace could not be read";
}

bool writeSet(Writer& w, CText workspace) {
  // Every coverage of the workspace, listed a hundred at a time.
  std::vector<std::string> covers;
  std::vector<char> slots(static_cast<std::size_t>(kListSlots * kNameWidth));
  int32_t k = 1;
  for (;;) {
    int32_t found = 0, st = 0;
    WRKCOV(workspace, kListSlots, k, slots, kNameWidth, found, st);
    if (st != 0) {
      inform(" Cannot open workspace %1%.", Field::view(workspace));
      INFORM(Field::of(workspaceFailure(Field::str(workspace))));
      return false;
    }
    for (int32_t i = 0; i < found; ++i)
      covers.push_back(Field::str(CText(slots).subspan(static_cast<std::size_t>(i * kNameWidth), kNameWidth)));
    if (found < kListSlots) break;
  }

  // The layers: every coverage but BORDER, under its own name.
  std::vector<std::string> paths, layers;
  for (const std::string& c : covers) {
    std::string name = gvPathFile(c);
    if (upper(name) == "BORDER") continue;
    paths.push_back(c);
    layers.push_back(name);
  }
  // Layer files carry only the first 6 characters of a name: two layers that agree in them
  // would write the same files, the later one replacing the earlier.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (upper(vdxLayer6(layers[i])) != upper(vdxLayer6(layers[j]))) continue;
      MESCHR(Field::of(layers[j]));
      MESCHR(Field::of(layers[i]));
      MESCHR(Field::of(vdxLayer6(layers[i])));
      INFORM(Field::of(" Coverages %1% and %2% would both be written to the files of layer %3%."));
      return false;
    }
  }

  if (!w.layerList(layers)) return false;

  std::string borderCov = gvPathJoin(Field::view(workspace), "BORDER");
  int32_t hasBorder = 0;
  CEXIST(Field::of(borderCov), hasBorder);
  if (hasBorder) {
    if (!w.border(borderCov)) return false;
  } else {
    inform(" Warning: Coverage %1% does not exist.", borderCov);
    inform(" File %1% will not be created.", w.set.border());
  }

  for (std::size_t i = 0; i < layers.size(); ++i)
    if (!w.layer(paths[i], layers[i])) return false;
  return true;
}
}  // namespace
