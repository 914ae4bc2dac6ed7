// A records: one per polygon, with a representative point (its label, else an interior point)
// and its ring of lines; arcs with the same polygon on both sides are left out of the ring.
#include <algorithm>
#include <string>

#include "app/crelab/crelab.h"
#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvfeat/features.h"

namespace {
// All entries of the polygon PALRD read last, page after page.
std::vector<PalEntry> allEntries(int32_t h, PalRecord& rec) {
  std::vector<PalEntry> out = rec.entries;
  // The next page is asked for by position, counted from 1: with 100 entries held, the call starts
  // at entry 101. An empty page ends the loop too, since otherwise a count larger than the stored
  // entries would keep it running forever.
  while (static_cast<int32_t>(out.size()) < rec.count) {
    int32_t st = 0;
    PalRecord page;
    PALRDM(h, static_cast<int32_t>(out.size()) + 1, page, st);
    if (st != 0 || page.entries.empty()) break;
    out.insert(out.end(), page.entries.begin(), page.entries.end());
  }
  return out;
}

// The ring list as the A record carries it.
std::vector<int32_t> ringList(int32_t arcH, int32_t poly, const std::vector<PalEntry>& entries) {
  std::vector<int32_t> list;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    int32_t arc = entries[i][0];
    if (arc != 0) {
      ArcRecord a;
      int32_t st = 0;
      ARCRDR(arcH, std::abs(arc), a, st);
      // An arc that cannot be read has st other than 0 and stays in the ring; only a successful
      // read can drop it.
      if (st == 0 && a.left == a.right) continue;
      list.push_back(arc);
    } else if (i == 0 || (!list.empty() && list.back() != 0)) {
      // Zeros separate rings. When every arc of a ring was dropped, its two zeros would meet, so
      // the second is left out: 5 0 7 0 9 with 7 dropped gives 5 0 9. A zero in first place is
      // kept for the step on polygon 1 below.
      list.push_back(0);
    }
  }
  if (!list.empty() && list.back() == 0) list.pop_back();
  // Polygon 1 loses its first element, so entries 0 5 0 9 leave 5 0 9. The test for an empty list
  // is needed because a lone zero has just been popped.
  if (poly == 1 && !list.empty()) list.erase(list.begin());
  return list;
}
}  // namespace

void DLGARE(CText cover, int32_t unit, const DlgOutputTransform& xf, double xshift, double yshift,
            const std::array<double, 4>& box, int32_t& status) {
  status = 0;
  int32_t palH = 0, arcH = 0, cntH = 0, labH = 0, st = 0;
  // Without polygons there is nothing to write, and status stays 0. The other three files are
  // optional: a handle set to 0 marks one as absent for the tests in the loop.
  PALOPN(palH, cover, 1, 0, st);
  if (st != 0) return;
  ARCOPN(arcH, cover, 1, 0, st);
  if (st != 0) arcH = 0;
  CNTOPN(cntH, cover, 1, 0, st);
  if (st != 0) cntH = 0;
  LABOPN(labH, cover, 1, 0, st);
  if (st != 0) labH = 0;
  AttrSource attr;
  openAttributes(cover, 1, "PAT", ".PCODE", "Polygon", attr);
  // Work space for POLDOT, allocated once for all polygons; its size must agree with the 15000
  // passed in that call.
  std::vector<double> crossings(15000);
  for (;;) {
    int32_t poly = 0;
    PalRecord rec;
    PALRD(palH, poly, rec, st);
    if (st != 0) break;
    std::vector<PalEntry> entries = allEntries(palH, rec);
    double x = 0, y = 0;
    int32_t userId = 0;
    bool hasLabel = false, listedNoLabel = false;
    if (cntH) {
      CntRecord c;
      int32_t cn = poly;
      CNTRDR(cntH, cn, c, st);
      x = c.x;
      y = c.y;
      if (st != 0 || c.labels.empty()) {
        listedNoLabel = true;
        // Polygon 1 is excluded because it gets a point outside the box further down. For the
        // others, the record's own x and y go in as the starting point.
        if (poly != 1 && arcH) {
          std::array<double, 2> point{x, y}, centroid{};
          POLDOT(arcH, palH, poly, 3, 15000, crossings, point, centroid, st);
          x = point[0];
          y = point[1];
        }
      } else if (labH) {
        LabelRecord l;
        LABRDR(labH, c.labels[0], l, st);
        if (st == 0) {
          x = l.x;
          y = l.y;
          userId = l.id;
          hasLabel = true;
        }
      }
    } else if (labH) {
      // Without centroid records one label is read per polygon, in step with the polygon loop.
      // When a label read fails the output ends there, even if polygons remain.
      LabelRecord l;
      int32_t recno = 0;
      LABRD(labH, recno, l, st);
      if (st != 0) break;
      x = l.x;
      y = l.y;
      userId = l.id;
      hasLabel = true;
    }
    x += xshift;
    y += yshift;
    // This follows the shift because the box is already shifted; moving it above would apply the
    // shift twice. A box starting at 500, 1000 gives the point 499, 999 before scaling.
    if (poly == 1 && listedNoLabel) {
      x = box[0] - 1;
      y = box[1] - 1;
    }
    x = xf.scale * x + xf.xoff;
    y = xf.scale * y + xf.yoff;
    // A code table is searched by user id, so a polygon without a label gets record 0. In a
    // feature attribute table the polygon number itself is the record number.
    int32_t record = attr.codeTable ? (hasLabel ? attr.record(poly, userId) : 0) : poly;
    std::vector<int32_t> pairs = dlgRecordPairs(attr.h, record, attr.items);
    std::vector<int32_t> list = arcH ? ringList(arcH, poly, entries) : std::vector<int32_t>{};
    int32_t zeros = static_cast<int32_t>(std::count(list.begin(), list.end(), 0));
    DlgRecords out;
    // The pair vector holds major and minor values in turn, so its size is halved for the count;
    // the last field is the number of ring separators.
    out.add("(A1,I5,2F12.2,6I6)", {"A", poly, x, y, 0, static_cast<int32_t>(list.size()), 0,
                                   static_cast<int32_t>(pairs.size() / 2), 0, zeros});
    if (!list.empty()) out.add("(12I6)", {std::span<const int32_t>(list)});
    if (!pairs.empty()) out.add("(6(2I6))", {std::span<const int32_t>(pairs)});
    // The fit tests run only after an overflow, and the first to fail supplies the field and value
    // for the caller's message. Leaving by break keeps the record unwritten and still closes the
    // handles below.
    if (out.overflowed() && (!dlgFits("area number", "I5", poly) || !dlgFits("area x", "F12.2", x) ||
                             !dlgFits("area y", "F12.2", y) || !dlgFitsAll("area arc list", "I6", list) ||
                             !dlgFits("area arc count", "I6", static_cast<int32_t>(list.size())) ||
                             !dlgFitsAll("area attribute", "I6", pairs))) {
      status = -3;
      break;
    }
    out.write(unit);
  }
  PALCLS(palH);
  if (arcH) ARCCLS(arcH);
  if (cntH) CNTCLS(cntH);
  if (labH) LABCLS(labH);
}
