// Action 1, coverage to DLG: header, category record, then node, area and line records.
// Counts in the category record come from the same feature files the writers read afterwards.
#include <cstring>
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "base/afile/afile.h"
#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
int32_t countArcs(CText cover) {
  int32_t h = 0, st = 0, n = 0;
  ARCOPN(h, cover, 1, 0, st);
  if (st != 0) return 0;
  ARCREC(h, n);
  ARCCLS(h);
  return n;
}
int32_t countLabels(CText cover) {
  int32_t h = 0, st = 0, n = 0;
  LABOPN(h, cover, 1, 0, st);
  if (st != 0) return 0;
  LABREC(h, n);
  LABCLS(h);
  return n;
}
// Polygons, or -1 when the coverage has no polygon file.
int32_t countPolygons(CText cover) {
  int32_t h = 0, st = 0, n = 0;
  PALOPN(h, cover, 1, 0, st);
  if (st != 0) return -1;
  PALREC(h, n);
  PALCLS(h);
  return n;
}
// The DLG is written under a temporary name beside the output name and renamed over it only
// when complete, so a run that fails leaves an existing file of that name as it was.
std::string& tempDlg() {
  static std::string t;
  return t;
}

// A DLG file that cannot be completed is dropped: a partial file would read as a short DLG.
[[noreturn]] void abandonDlg(int32_t unit, const char* message, CText cover) {
  ACLOSE(unit);
  gvExportDrop(tempDlg());
  MESCHR(cover);
  ERROR(Field::of(message));
}

// Finishes the written DLG and gives it its name; a write, flush or close failure fails the run.
void commitDlg(int32_t unit, CText dlgFile) {
  int err = 0;
  gvUnitFinish(unit, err);
  int32_t u = unit;
  ACLOSE(u);
  if (err == 0) err = gvExportCommit(tempDlg());
  if (err == 0) return;
  gvExportDrop(tempDlg());
  MESCHR(dlgFile);
  MESCHR(Field::of(std::strerror(err)));
  ERROR(Field::of("Unable to write DLG file %1%: %2%"));
}

// A value too wide for its field: the file, the field and the value are named.
[[noreturn]] void abandonTooWide(int32_t unit, CText dlgFile) {
  std::string field, value;
  dlgTooWide(field, value);
  ACLOSE(unit);
  gvExportDrop(tempDlg());
  MESCHR(Field::of(gvLowerName(gvExpandName(Field::view(dlgFile), -17))));  // the name on disk
  MESCHR(Field::of(field));
  MESCHR(Field::of(value));
  ERROR(Field::of("File %1%: value %3% does not fit field %2%; DLG not written."));
}
// The DLG file cannot be made: its name and, on the next line, the system's reason.
[[noreturn]] void cannotCreate(CText dlgFile, const std::string& path) {
  MESCHR(dlgFile);
  MESCHR(Field::of(gvCreateFailure(path)));
  FATAL(Field::of("Unable to open DLG file %1%,/&%2%"));
}
}  // namespace

void COVDLG(CText cover, CText pointCover, double& xshift, double& yshift, CText prjFile,
            CText hifFile, int32_t scaleFlag, CText dlgFile, int32_t& status) {
  int32_t unit = 0;
  std::string path = gvExportPath(Field::view(dlgFile)), why;
  if (gvExportGuard(path, why) != 0) {
    MESCHR(dlgFile);
    MESCHR(Field::of(why));
    ERROR(Field::of("DLG file %1% refused: %2%"));
  }
  int32_t d = -1;
  DEXIST(Field::of(path), d);
  if (path.empty() || d == 0) cannotCreate(dlgFile, path);
  tempDlg() = gvExportTemp(path);
  ACREAT(unit, Field::of(tempDlg()), status);
  if (status != 0) cannotCreate(dlgFile, path);
  DlgOutputTransform xf;
  std::array<double, 4> box{};
  Chars<20> category;
  DLGHDR(cover, pointCover, prjFile, hifFile, scaleFlag, 1, xshift, yshift, unit, xf, box,
         category, status);
  if (status == -3) abandonTooWide(unit, dlgFile);
  if (status == -2) abandonDlg(unit, " - DLG will not be written.", cover);
  if (status != 0) {
    // No box to scale by: the coverage (or the point coverage) is missing or empty. The message
    // names the one whose boundary cannot be read.
    std::array<double, 4> b{};
    int32_t st = 0;
    BOXGET(cover, b, st);
    bool pointAtFault = false;
    if (st == 0 && Field::len(pointCover) > 0) {
      BOXGET(pointCover, b, st);
      pointAtFault = st != 0;
    }
    abandonDlg(unit, "Unable to read the boundary of %1%; DLG not written.",
               pointAtFault ? pointCover : cover);
  }
  int32_t arcs = countArcs(cover);
  int32_t points = Field::len(pointCover) > 0 ? countLabels(pointCover) : 0;
  int32_t polygons = countPolygons(cover);
  if (polygons < 0) {
    polygons = 0;
    int32_t h = 0, st = 0;
    TBLOAT(h, cover, 1, Field::of(""), 1, st);
    if (st == 0) TBLCLS(h);
    if (st == 0) {
      MESCHR(cover);
      WARN(Field::of("%1% has a PAT but no PAL, no area records written"));
    }
  }
  int32_t nodes = 0, highest = 0, st = 0;
  NATBLD(cover, pointCover, 1, st);
  if (st != 0) {
    WARN(Field::of(" Cannot build NAT file.  Nodes not written"));
  } else {
    nodes = NATVAL(1);
    highest = NATVAL(2);
  }
  if (category.len() == 0) {
    Chars<128> dir;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(cover, dir, user, prefix);
    category.set(prefix.view().substr(0, 20));
  }
  int32_t lines = arcs + points;
  if (!dlgFits("highest node number", "I6", highest) || !dlgFits("node count", "I6", nodes) ||
      !dlgFits("area count", "I6", polygons) || !dlgFits("line count", "I6", lines))
    abandonTooWide(unit, dlgFile);
  gvFormatWrite(unit, "(A20,I4,2(2I6,1X,3I1),2I6,3X,I1)",
                {CText(category), 0, highest, nodes, 0, 1, 0, polygons, polygons, 0, 1, 0, lines,
                 lines, 1});
  if (nodes > 0) {
    DLGNOD(unit, cover, xf, xshift, yshift, st);
    NATDEL();
    if (st == -3) abandonTooWide(unit, dlgFile);
    if (st != 0) abandonDlg(unit, "Write error Node attribute value overflow.", cover);
  }
  if (polygons > 0) DLGARE(cover, unit, xf, xshift, yshift, box, st);
  if (polygons > 0 && st == -3) abandonTooWide(unit, dlgFile);
  if (lines > 0) DLGLIN(cover, pointCover, unit, xf, xshift, yshift, st);
  if (lines > 0 && st == -3) abandonTooWide(unit, dlgFile);
  commitDlg(unit, dlgFile);
  status = 0;
}
