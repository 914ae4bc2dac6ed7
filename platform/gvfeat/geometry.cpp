// Curves to vertices: a Catmull-Rom spline through control points (SPLINE) and circular arcs
// (GENARC). Both fill a caller's buffer and never write past its capacity.
#include <algorithm>
#include <cmath>

#include "platform/gvfeat/coverage.h"

// The curve passes through every control point. Status is 0 when done, 1 for unusable input and -1
// when the buffer is too small; both failures leave nout at 0 and out untouched.
void SPLINE(const int32_t& n, std::span<const double> xy, const double& density,
            const int32_t& capacity, int32_t& nout, std::span<double> out, int32_t& status) {
  nout = 0;
  // Written as !(density > 0) so that NaN is refused as well.
  if (n < 2 || static_cast<std::size_t>(n) * 2 > xy.size() || !(density > 0)) {
    status = 1;
    return;
  }
  // Only neighbouring points must differ; a closed line whose last point equals its first is
  // accepted.
  for (int32_t i = 0; i + 1 < n; ++i)
    if (xy[2 * i] == xy[2 * i + 2] && xy[2 * i + 1] == xy[2 * i + 3]) {
      status = 1;
      return;
    }
  // The density parameter is the spacing: 1.0 gives ten pieces per span, 10 and more one.
  int64_t pieces = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(10.0 / density)));
  // Counted in points: 4 control points at density 4.0 give ceil(2.5) = 3 pieces per span, so 3 *
  // 3 + 1 = 10.
  int64_t total = (static_cast<int64_t>(n) - 1) * pieces + 1;
  int64_t cap = std::min<int64_t>(capacity, static_cast<int64_t>(out.size() / 2));
  if (total > cap) {
    status = -1;
    return;
  }
  // The end spans lack an outer neighbour, so clamping the index repeats the first or last point.
  auto px = [&](int32_t i) { return xy[2 * std::clamp(i, 0, n - 1)]; };
  auto py = [&](int32_t i) { return xy[2 * std::clamp(i, 0, n - 1) + 1]; };
  std::size_t k = 0;
  for (int32_t i = 0; i + 1 < n; ++i)
    for (int64_t j = 0; j < pieces; ++j) {
      // t stops short of 1, because that point is the next span's t = 0; the final control point
      // is added after the loops.
      double t = static_cast<double>(j) / static_cast<double>(pieces);
      double t2 = t * t, t3 = t2 * t;
      auto cr = [&](double p0, double p1, double p2, double p3) {
        return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                      (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
      };
      out[k++] = cr(px(i - 1), px(i), px(i + 1), px(i + 2));
      out[k++] = cr(py(i - 1), py(i), py(i + 1), py(i + 2));
    }
  out[k++] = px(n - 1);
  out[k++] = py(n - 1);
  nout = static_cast<int32_t>(k / 2);
  status = 0;
}

void GENARC(const double& start, const double& end, const double& radius, const double& cx,
            const double& cy, const double& spacing, const int32_t& max, int32_t& n,
            std::span<double> xy, int32_t& status) {
  n = 0;
  int64_t cap = std::min<int64_t>(max, static_cast<int64_t>(xy.size() / 2));
  if (!(radius > 0) || !(spacing > 0) || cap < 2 || !std::isfinite(start) || !std::isfinite(end)) {
    status = -1;
    return;
  }
  double sweep = end - start;
  double segs = std::ceil(std::fabs(sweep) * radius / spacing);
  // A full buffer coarsens the arc instead of failing. Radius 10, half a turn and spacing 5 ask
  // for 7 pieces; with max 5 it gets 4 pieces and 5 points. A zero sweep still gives two points.
  int64_t k = static_cast<int64_t>(std::clamp(segs, 1.0, static_cast<double>(cap - 1)));
  for (int64_t i = 0; i <= k; ++i) {
    // The last vertex uses end itself, free of rounding from the division. A negative sweep runs
    // clockwise.
    double a = i == k ? end : start + sweep * static_cast<double>(i) / static_cast<double>(k);
    xy[2 * i] = cx + radius * std::cos(a);
    xy[2 * i + 1] = cy + radius * std::sin(a);
  }
  n = static_cast<int32_t>(k + 1);
  status = 0;
}
