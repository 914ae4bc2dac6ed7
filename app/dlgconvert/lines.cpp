// L records: one per arc, then one degenerate line (two equal vertices) per point of the point
// coverage. Pairs come from the feature attribute table, else from a code table keyed by user id.
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
// False, with nothing written, when a value does not fit its field.
bool writeLine(int32_t unit, int32_t number, int32_t from, int32_t to, int32_t left,
               int32_t right, const std::vector<double>& xy, const std::vector<int32_t>& pairs) {
  DlgRecords out;
  // Both counts are of pairs, hence the halving: ten coordinates are announced as 5 points.
  out.add("(A1,I5,4I6,12X,3I6)", {"L", number, from, to, left, right, static_cast<int32_t>(xy.size() / 2),
                                  static_cast<int32_t>(pairs.size() / 2), 0});
  // Three points go on a text line, so 5 points take two lines, 3 and then 2.
  if (!xy.empty()) out.add("(3(2F12.2))", {std::span<const double>(xy)});
  if (!pairs.empty()) out.add("(6(2I6))", {std::span<const int32_t>(pairs)});
  // The single checks run only after an overflow, and the chain stops at the first value that does
  // not fit.
  if (out.overflowed() &&
      (!dlgFits("line number", "I5", number) || !dlgFits("line start node", "I6", from) ||
       !dlgFits("line end node", "I6", to) || !dlgFits("line left area", "I6", left) ||
       !dlgFits("line right area", "I6", right) ||
       !dlgFits("line point count", "I6", static_cast<int32_t>(xy.size() / 2)) ||
       !dlgFitsAll("line coordinate", "F12.2", xy) || !dlgFitsAll("line attribute", "I6", pairs)))
    return false;
  out.write(unit);
  return true;
}
}  // namespace

// NATBLD must have run first, because the point part reads its highest node and point order. A
// cover that cannot be opened is passed over with status still 0; -3 means a value did not fit its
// field.
void DLGLIN(CText cover, CText pointCover, int32_t unit, const DlgOutputTransform& xf,
            double xshift, double yshift, int32_t& status) {
  status = 0;
  int32_t h = 0, st = 0, arcs = 0;
  ARCOPN(h, cover, 1, 0, st);
  if (st == 0) {
    ARCREC(h, arcs);
    AttrSource attr;
    openAttributes(cover, 2, "AAT", ".ACODE", "Arc", attr);
    for (;;) {
      int32_t recno = 0;
      ArcRecord a;
      ARCRD(h, recno, a, st);
      if (st != 0) break;
      std::vector<double> xy(a.xy.size());
      for (std::size_t i = 0; i + 1 < a.xy.size(); i += 2) {
        // The shift is applied before the scale: x 100, shift 10, scale 2 and offset 5 give 2 *
        // 110 + 5 = 225.
        xy[i] = xf.scale * (a.xy[i] + xshift) + xf.xoff;
        xy[i + 1] = xf.scale * (a.xy[i + 1] + yshift) + xf.yoff;
      }
      std::vector<int32_t> pairs = dlgRecordPairs(attr.h, attr.record(recno, a.id), attr.items);
      if (!writeLine(unit, recno, a.from, a.to, a.left, a.right, xy, pairs)) {
        status = -3;
        // Leaves the loop instead of returning, so that ARCCLS still runs; the status test below
        // then skips the points.
        break;
      }
    }
    ARCCLS(h);
  }
  if (status != 0 || Field::len(pointCover) == 0) return;
  int32_t lh = 0, n = 0;
  LABOPN(lh, pointCover, 1, 0, st);
  if (st != 0) return;
  LABREC(lh, n);
  AttrSource attr;
  openAttributes(pointCover, 3, "PAT", ".XCODE", "Point", attr);
  std::vector<int32_t> order = dlgPointOrder();
  // An empty order means file order, 1 to n.
  if (order.empty())
    for (int32_t r = 1; r <= n; ++r) order.push_back(r);
  // NATBLD has entered the points' own nodes by now, so this is the last point's node.
  int32_t highest = NATVAL(2);
  for (int32_t r = 1; r <= n && r <= static_cast<int32_t>(order.size()); ++r) {
    LabelRecord l;
    LABRDR(lh, order[static_cast<std::size_t>(r - 1)], l, st);
    if (st != 0) break;
    double x = xf.scale * (l.x + xshift) + xf.xoff;
    double y = xf.scale * (l.y + yshift) + xf.yoff;
    // With highest 12 and 3 points the nodes are 10, 11 and 12, the same base + i that NATBLD gave
    // them.
    int32_t node = highest - (n - r);  // never past the highest, which fits
    std::vector<int32_t> pairs =
        dlgRecordPairs(attr.h, attr.record(order[static_cast<std::size_t>(r - 1)], l.id), attr.items);
    // Point lines are numbered on from the arcs: after 20 arcs the first is 21. Both ends are the
    // same node, and the areas are 0.
    if (!writeLine(unit, arcs + r, node, node, 0, 0, {x, y, x, y}, pairs)) {
      status = -3;
      break;
    }
  }
  LABCLS(lh);
}
