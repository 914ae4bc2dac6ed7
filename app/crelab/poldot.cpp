// Interior point of a polygon by scan lines. The lines sit slightly off the regular spacing of
// the polygon's extent (an alternating offset of d/2^n, d/3^n, d/4^n) so that they rarely run
// through vertices; a line through a vertex still counts it once (lower end excluded).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/crelab/crelab.h"
#include "general/polrtn/polrtn.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/features.h"

namespace {
// An exponent of zero or less gives 1.
double ipow(int32_t base, int32_t exp) {
  double r = 1.0;
  for (int32_t i = 0; i < exp; ++i) r *= base;
  return r;
}
}  // namespace

// On status -1 the list may already hold some crossings, but count stays 0 and centroid is
// untouched.
void BLDGAP(const int32_t& arcH, const int32_t& palH, const int32_t& poly, const int32_t& nlines,
            const int32_t& capacity, std::span<double> crossings, int32_t& count,
            std::span<double, 2> centroid, int32_t& status) {
  count = 0;
  PalRecord pal;
  int32_t st = 0;
  if (nlines < 1) {
    status = -1;
    return;
  }
  PALRDR(palH, poly, pal, st);
  if (st != 0) {
    status = -2;
    return;
  }
  const int32_t n = nlines;
  const double d = (pal.box[3] - pal.box[1]) / (n + 1);
  // For n = 3 over 0..10, d is 2.5 and y1 is about 8.074, so the lines run at 8.074, 5.574 and
  // 3.074.
  const double y1 = pal.box[3] - d + d / n - d / ipow(2, n) + d / ipow(3, n) - d / ipow(4, n);
  // The list is 1-based in pairs: a crossing goes in at index and index + 1 while capacity > index.
  const int64_t cap = std::min<int64_t>(capacity, int64_t(crossings.size()));
  int64_t index = 1;
  double area = 0, xmom = 0, ymom = 0;
  ArcRecord arc;
  for (int32_t i = 1; i <= pal.count; ++i) {
    // The record holds one page of entries at a time, so the next page is read when i passes a
    // multiple of kPalPage.
    if (i > kPalPage && (i - 1) % kPalPage == 0) {
      PALRDM(palH, i, pal, st);
      if (st != 0) {
        status = -2;
        return;
      }
    }
    int64_t at = int64_t(i) - pal.first;
    if (at < 0 || at >= int64_t(pal.entries.size())) {
      status = -2;
      return;
    }
    const PalEntry& e = pal.entries[std::size_t(at)];
    // A zero arc number separates rings, and an arc with this polygon on both sides bounds
    // nothing.
    if (e[0] == 0 || e[2] == poly) continue;
    ARCRDR(arcH, std::abs(e[0]), arc, st);
    if (st != 0 || arc.npts() < 1) {
      MESRTN(Field::of("BLDGAP"));
      FATAL(Field::of("CANNOT READ ARC"));
    }
    double a = 0, len = 0, xm = 0, ym = 0;
    std::array<double, 4> box{};
    MEASUR(arc.npts(), arc.xy, a, len, xm, ym, box);
    // Arcs with the polygon on their left count negatively, so open arcs add up to whole rings and
    // islands are subtracted.
    if (arc.right != poly) a = -a, xm = -xm, ym = -ym;
    area += a;
    xmom += xm;
    ymom += ym;
    for (int32_t j = 1; j <= n; ++j) {
      double y = y1 - (j - 1) * d;
      // Lines run downward, so once one is below the arc's box all later ones are too; a line
      // above the box only skips itself.
      if (box[1] > y) break;
      if (box[3] < y) continue;
      for (int32_t v = 0; v + 1 < arc.npts(); ++v) {
        double xa = arc.xy[2 * v], ya = arc.xy[2 * v + 1], xb = arc.xy[2 * v + 2], yb = arc.xy[2 * v + 3];
        // A horizontal segment never passes, so yb - ya is nonzero in the slope below.
        if (!(std::min(ya, yb) < y && y <= std::max(ya, yb))) continue;
        double x = xa;
        if (xb != xa) x = xa + (y - ya) / ((yb - ya) / (xb - xa));
        // A pair needs index + 1 within cap: capacity 10 takes five crossings and fails on the
        // sixth.
        if (cap <= index) {
          status = -1;
          return;
        }
        crossings[std::size_t(index - 1)] = y;
        crossings[std::size_t(index)] = x;
        index += 2;
      }
    }
  }
  count = static_cast<int32_t>((index - 1) / 2);
  if (area != 0.0) {
    centroid[0] = xmom / (area * 6.0);
    centroid[1] = ymom / (area * 6.0);
  } else {
    centroid[0] = centroid[1] = 0.0;
  }
  status = 0;
}

// Any correct sort gives the same list: the order (y, then x) is total on the pairs.
void PDTSRT(std::span<double> crossings, const int32_t& count) {
  std::size_t n = std::min<std::size_t>(std::size_t(std::max(count, 0)), crossings.size() / 2);
  std::vector<std::pair<double, double>> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = {crossings[2 * i], crossings[2 * i + 1]};
  std::sort(v.begin(), v.end());
  for (std::size_t i = 0; i < n; ++i) crossings[2 * i] = v[i].first, crossings[2 * i + 1] = v[i].second;
}

void PDTPCK(const int32_t& count, std::span<const double> crossings, std::span<const double, 2> centroid,
            std::span<double, 2> point) {
  // Closer to the centroid than this on both axes, the plain width is the weight, which avoids
  // dividing by a zero distance.
  const double near = static_cast<double>(1.0E-5f);
  int32_t n = static_cast<int32_t>(std::min<std::size_t>(std::size_t(std::max(count, 0)), crossings.size() / 2));
  double best = 0.0;
  auto y = [&](int32_t i) { return crossings[std::size_t(2 * (i - 1))]; };
  auto x = [&](int32_t i) { return crossings[std::size_t(2 * (i - 1) + 1)]; };
  int32_t i = 1;
  while (i < n) {
    if (y(i) != y(i + 1)) {
      ++i;
      continue;
    }
    double width = x(i + 1) - x(i), middle = x(i) + width / 2.0, weight = width;
    double dx = middle - centroid[0], dy = y(i) - centroid[1];
    if (std::abs(dx) >= near || std::abs(dy) >= near) weight = width / std::sqrt(dx * dx + dy * dy);
    // Ties go to the later gap, the one with higher y, then higher x. For the 0..10 square with
    // three lines, the weights are about 5.19, 17.41 and 3.25 from the bottom up, so the middle
    // line wins.
    if (weight >= best) {
      best = weight;
      point[0] = middle;
      point[1] = y(i);
    }
    // Stepping over both ends skips the outside gap between this pair and the next on the same
    // line.
    i += 2;
  }
}

void POLDOT(const int32_t& arcH, const int32_t& palH, const int32_t& poly, const int32_t& nlines,
            const int32_t& capacity, std::span<double> crossings, std::span<double, 2> point,
            std::span<double, 2> centroid, int32_t& status) {
  for (int32_t n = nlines; n >= 1; --n) {
    int32_t count = 0, st = 0;
    BLDGAP(arcH, palH, poly, n, capacity, crossings, count, centroid, st);
    if (st == -2) {
      status = -2;
      return;
    }
    // The list was full: fewer lines give fewer crossings, and BLDGAP starts the list afresh.
    if (st != 0) continue;
    if (count == 0 || count % 2 != 0) {
      point[0] = centroid[0];
      point[1] = centroid[1];
    } else {
      // PDTPCK compares only neighbours, so the list must be sorted first.
      PDTSRT(crossings, count);
      PDTPCK(count, crossings, centroid, point);
    }
    status = 0;
    return;
  }
  status = -1;
}
