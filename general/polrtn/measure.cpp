// MEASUR: area, length, moments and box of a vertex line. Values are additive per arc, so a
// polygon's measures are the sums over its arcs taken with the sign of the polygon's side.
#include <algorithm>
#include <cmath>

#include "general/polrtn/polrtn.h"
#include "platform/gvbase/messages.h"

void MEASUR(const int32_t& n, std::span<const double> xy, double& area, double& length, double& xmom,
            double& ymom, std::span<double, 4> box) {
  if (n < 1) FATAL(Field::of("NPNTS LESS THAN 1 (MEASUR)"));
  if (xy.size() < 2 * std::size_t(n)) FATAL(Field::of("NPNTS LARGER THAN THE POINTS GIVEN (MEASUR)"));
  box[0] = box[2] = xy[0];
  box[1] = box[3] = xy[1];
  area = length = xmom = ymom = 0.0;
  if (n == 1) {
    xmom = xy[0];
    ymom = xy[1];
    return;
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    double xa = xy[2 * i], ya = xy[2 * i + 1], xb = xy[2 * i + 2], yb = xy[2 * i + 3];
    double dx = xb - xa, dy = yb - ya;
    area += (yb + ya) * dx;
    length += std::sqrt(dy * dy + dx * dx);
    xmom += -dy * ((xb + xa) * xa + xb * xb);
    ymom += dx * ((yb + ya) * ya + yb * yb);
    box[0] = std::min(box[0], xb);
    box[1] = std::min(box[1], yb);
    box[2] = std::max(box[2], xb);
    box[3] = std::max(box[3], yb);
  }
  area = area / 2.0;
}
