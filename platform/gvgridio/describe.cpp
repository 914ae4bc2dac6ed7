/*
 * Collects the facts of one grid and prints them as a two-column report. GRDDSD opens the value
 * layer just long enough to copy its type and geometry, then adds the statistics. PRTGRD works
 * from the filled structure and does not read the grid again, so GRDDSD has to succeed first.
 */
#include "platform/gvgridio/describe.h"

#include <cmath>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvgridio/cells.h"

// With box 0 0 100 60 and cells of 30, size becomes {2, 3}: 60/30 rows, and 100/30 rounded to 3
// columns. CellLyrOpen has refused cell sizes of zero, so the divisions hold.
void GRDDSD(CText name, GridFacts& facts, int32_t& status) {
  status = -1;
  facts = GridFacts();
  std::string path;
  if (ParseEvalueExp(Field::str(name).c_str(), path) != 1) return;
  std::array<int32_t, 8> type{}, info{};
  std::array<double, 6> geometry{};
  int32_t h = CellLyrOpen(path.c_str(), "VALUE", 0, 0, type, info, geometry);
  if (h < 0) return;
  CellLyrClose(h);
  facts.box = {geometry[0], geometry[1], geometry[2], geometry[3]};
  facts.cellSize = {geometry[4], geometry[5]};
  facts.cellType = type[0];
  // Whole cells that the box holds, rows first.
  facts.size = {static_cast<int32_t>(std::lround((geometry[3] - geometry[1]) / geometry[5])),
                static_cast<int32_t>(std::lround((geometry[2] - geometry[0]) / geometry[4]))};
  double mn = 0, mx = 0, mean = 0, sd = 0;
  // Missing statistics do not fail the call; the zeros set at the start remain.
  if (StaGet(path.c_str(), mn, mx, mean, sd) == 1) facts.stats = {mn, mx, mean, sd};
  status = 0;
}

namespace {
bool line(const char* templ) { return gvReportLine(templ); }
}  // namespace

void PRTGRD(CText name, const GridFacts& f, int32_t& status) {
  // Set first so that every early return below reports failure.
  status = 1;
  Chars<79> title;
  title.set("Description of Grid " + Field::str(name));
  CHRJST(title, 79, 0);
  int32_t st = 0;
  P23WRT(title, 0, st);
  if (st != 0 || !line(" ")) return;
  MESDBL(f.cellSize[0], 3);
  MESCHR(Field::of(f.cellType == 1 ? "INTEGER" : "FLOATING POINT"));
  if (!line("Cell Size = %1,-20%          Data Type: %2%")) return;
  MESINT(f.size[0]);
  MESINT(f.classes);
  if (!line("Number of Rows    = %1,-12%          Number of Values = %2%")) return;
  MESINT(f.size[1]);
  MESINT(f.vatBytes);
  if (!line("Number of Columns = %1,-12%          Attribute Data (bytes) = %2%")) return;
  if (!line(" ") || !line("          BOUNDARY                                 STATISTICS") || !line(" ")) return;
  const char* rows[4] = {"Xmin = %1,-26%         Minimum Value = %2%", "Ymin = %1,-26%         Maximum Value = %2%",
                         "Xmax = %1,-26%         Mean = %2%", "Ymax = %1,-26%         Standard Deviation = %2%"};
  // One index picks the template, the box value and the statistic, so the three arrays must keep
  // matching orders.
  const int order[4] = {0, 1, 2, 3};
  for (int i : order) {
    MESDBL(f.box[std::size_t(i)], 3);
    MESDBL(f.stats[std::size_t(i)], 3);
    if (!line(rows[i])) return;
  }
  status = 0;
}
