// RPTSTK, its record and report, and the stack geometry it reads from the grid library's
// stack descriptor and its layers.
#include "general/rptcov/rptstk.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "general/rptcov/rptsteps.h"
#include "platform/gvbase/justify.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/namefold.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvgridio/cells.h"
#include "platform/gvgridio/grids.h"

namespace {
using rptcov::badCode;
using rptcov::line;

// The arrays follow the RPK codes less one. Only RPTSTK fills them, and a failed description
// leaves the old values behind a cleared flag, so RPKQDS has to be asked before the values are
// relied on.
struct StackRecord {
  std::array<double, 6> doubles{};
  std::array<int32_t, 5> ints{};
  int32_t described = 0;
  Chars<128> name, full;
};
StackRecord& rec() {
  static StackRecord r;
  return r;
}
void recReset() { rec() = StackRecord(); }
GAV_REGISTER_RESET("stack description record", recReset);
}  // namespace

// Works in stages, each returning -1 on failure: find the stack, read its box and cell size, cut
// the box to the layers, then read type, counts and index record length. The outputs are filled
// along the way, so after a failure some may already be changed; callers must use them only when
// the result is 0.
int32_t stkgeoC(const char* name, int32_t& type, std::array<double, 2>& cellSize, std::array<int32_t, 2>& size,
                std::array<double, 4>& box, int32_t& layers, int32_t& indexBytes) {
  char path[1024];
  anameC(name, path, sizeof path, 0);
  if (!StackExists(path)) {
    meschrC(path);
    nonftlC("Stack %1% not found");
    return -1;
  }
  // These readers answer 1 for success, so any other value fails here, and without a message from
  // this function.
  if (GenStackBnd(path, box) != 1 || GenStackCellSize(path, cellSize) != 1) return -1;
  // Rows and columns divide by the cell size: a zero size has no grid to count.
  if (cellSize[0] == 0.0 || cellSize[1] == 0.0) return -1;
  // The common area: the stack's box cut to each layer's box.
  std::vector<std::string> names;
  // Only a negative result is a failure. With no names the loop does not run and the stack's own
  // box stands.
  if (GenStackNamesRead(path, names) < 0) return -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string grid;
    // A layer entry is an expression, resolved to a grid name before its bounds can be read.
    if (ParseEvalueExp(names[i].c_str(), grid) != 1) return -1;
    std::array<double, 4> b{};
    if (BndCellRead(grid.c_str(), b) != 1) return -1;
    // The larger minimum and the smaller maximum win. A stack box 0 0 5000 5000 with layers 0 0
    // 2000 500 and 0 0 1004 800 ends as 0 0 1004 500.
    box = {std::max(box[0], b[0]), std::max(box[1], b[1]), std::min(box[2], b[2]), std::min(box[3], b[3])};
  }
  // Layers that are apart give a maximum below the minimum, and layers that merely touch give
  // equal values; both are refused, so the counts below start from a positive width and height.
  if (box[2] <= box[0] || box[3] <= box[1]) {
    meschrC(path);
    nonftlC("The layers in the stack %1% have no common area.");
    return -1;
  }
  // The data type is the stack's own; its depth is not wanted here.
  int32_t depth = 0;
  if (StackDtypeDepth(path, type, depth) != 1) return -1;
  // Rows come first, from the y extent. Adding 0.5 before the cast rounds to the nearest count:
  // 1004 / 10 + 0.5 is 100.9, which becomes 100.
  size = {static_cast<int32_t>((box[3] - box[1]) / cellSize[1] + 0.5),
          static_cast<int32_t>((box[2] - box[0]) / cellSize[0] + 0.5)};
  layers = GenStackNLayers(path);
  // The index table is opened just to learn its record length and closed at once. A stack whose
  // table cannot be opened fails as a whole.
  int32_t index = StakOpen(path, "INDEX", 1);
  if (index < 0) return -1;
  indexBytes = TabloNbytes(index);
  StakClose(index);
  return 0;
}

void STKGEO(CText name, int32_t& type, std::array<double, 2>& cellSize, std::array<int32_t, 2>& size,
            std::array<double, 4>& box, int32_t& layers, int32_t& indexBytes, int32_t& status) {
  std::string n = Field::str(name).substr(0, 131);
  status = stkgeoC(n.c_str(), type, cellSize, size, box, layers, indexBytes);
}

void PRTSTK(CText name, const int32_t& type, const std::array<double, 2>& cellSize,
            const std::array<int32_t, 2>& size, const std::array<double, 4>& box, const int32_t& layers,
            const int32_t& indexBytes, int32_t& status) {
  // Set to failure first, so that every early return below reports a cut-short report; only the
  // last line reached sets 0.
  status = 1;
  Chars<15> typeText;
  typeText.set(type == 1 ? "Integer" : type == 2 ? "Floating Point" : "");
  Chars<79> title;
  title.set("Description of Stack " + Field::str(name));
  CHRJST(title, 79, 0);
  int32_t st = 0;
  P23WRT(title, 0, st);
  if (st != 0 || !line(" ")) return;
  MESINT(layers);
  if (!line("Number of Layers =%1,-13%                     BOUNDARY")) return;
  MESCHR(typeText);
  if (!line("Data Type:   %1,-18%")) return;
  // The queue order decides the placeholders: the cell size goes to %1 and Xmin to %2. The
  // negative widths pad on the right, which keeps the boundary column aligned.
  MESDBL(cellSize[0], 6);
  MESDBL(box[0], 3);
  if (!line("Cell Size =%1,-20%          Xmin =%2,-24%")) return;
  MESINT(indexBytes);
  MESDBL(box[2], 3);
  if (!line("Attribute Data (bytes)=%1,-8%          Xmax =%2,-24%")) return;
  MESINT(size[0]);
  MESDBL(box[1], 3);
  if (!line("Number of Rows =%1,-15%          Ymin =%2,-24%")) return;
  MESINT(size[1]);
  MESDBL(box[3], 3);
  if (!line("Number of Columns =%1,-12%          Ymax =%2,-24%")) return;
  status = 0;
}

void RPTSTK(CText name, const int32_t& print, int32_t& status) {
  StackRecord& r = rec();
  // Cleared first, so a failure of any kind leaves the stack unset.
  r.described = 0;
  Chars<128> full;
  ANAME(name, full, 0);
  CHRFLW(full);  // the data set's own name in lower case; its directories keep theirs
  int32_t type = 0, layers = 0, bytes = 0, st = 0;
  std::array<double, 2> cell{};
  std::array<int32_t, 2> size{};
  std::array<double, 4> box{};
  STKGEO(name, type, cell, size, box, layers, bytes, st);
  if (st != 0) {
    // print governs this message alone; those that stkgeoC issues appear either way.
    if (print) {
      MESCHR(name);
      NONFTL(Field::of("Unable to describe stack %1%"));
    }
    status = -1;
    return;
  }
  r.described = 1;
  EFILE(r.name, full);
  r.full = full;
  r.doubles = {cell[0], cell[1], box[0], box[1], box[2], box[3]};
  // The record puts columns before rows, the reverse of size: {50, 100} is stored as 100, 50.
  r.ints = {size[1], size[0], layers, type, bytes};
  status = 0;
  // A report that fails changes status to 1 but leaves the record described.
  if (print) PRTSTK(name, type, cell, size, box, layers, bytes, status);
}

int32_t RPKINT(const int32_t& code) {
  if (code < 1 || code > 5) badCode("RPKINT");
  return rec().ints[std::size_t(code - 1)];
}
double RPKDBL(const int32_t& code) {
  if (code < 1 || code > 6) badCode("RPKDBL");
  return rec().doubles[std::size_t(code - 1)];
}
void RPKCHR(Text field, const int32_t& code) {
  if (code < 1 || code > 2) badCode("RPKCHR");
  Field::set(field, (code == 1 ? rec().name : rec().full).view());
}
int32_t RPKQDS() { return rec().described; }
void RPKCLR() { rec().described = 0; }
