// Clipping of segments (Liang-Barsky) and polygons (Sutherland-Hodgman) in doubles, so that the
// pixels made from the result always fit and the drawing's cost follows the window, not the data.
#include "graphics/win32/driver/clip.h"

#include <algorithm>
#include <cmath>

namespace {
// Room beyond the window for a wide pen's caps and joins.
constexpr double kMargin = 1024;

bool finite(const ClipPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool inside(const ClipBox& b, const ClipPoint& p) {
  return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
}
}  // namespace

ClipBox clipBoxFor(int32_t width, int32_t height, int32_t penWidth) {
  double m = kMargin + std::max<int32_t>(penWidth, 0);
  return ClipBox{-m, -m, std::max<int32_t>(width, 0) + m, std::max<int32_t>(height, 0) + m};
}

bool clipSegment(const ClipBox& box, ClipPoint& a, ClipPoint& b) {
  if (!finite(a) || !finite(b)) return false;
  if (inside(box, a) && inside(box, b)) return true;
  double dx = b.x - a.x, dy = b.y - a.y;
  if (!std::isfinite(dx) || !std::isfinite(dy)) {
    // Ends near the limits of a double: halve both so the direction can be computed.
    ClipPoint ha{a.x / 2, a.y / 2}, hb{b.x / 2, b.y / 2};
    ClipBox hbox{box.left / 2, box.top / 2, box.right / 2, box.bottom / 2};
    if (!clipSegment(hbox, ha, hb)) return false;
    a = ClipPoint{ha.x * 2, ha.y * 2};
    b = ClipPoint{hb.x * 2, hb.y * 2};
    return true;
  }
  // The cut ends lie on the box's edges exactly; only the other coordinate is interpolated, so
  // a huge segment keeps whatever precision its direction has (a level one stays level).
  double t0 = 0, t1 = 1;
  int e0 = -1, e1 = -1;  // the edge each end was cut at: 0 left, 1 right, 2 top, 3 bottom
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0 && t > t0) {
      t0 = t;
      e0 = i;
    } else if (p[i] > 0 && t < t1) {
      t1 = t;
      e1 = i;
    }
    if (t0 > t1) return false;
  }
  const double edges[4] = {box.left, box.right, box.top, box.bottom};
  auto cut = [&](int edge, double t) {
    if (edge < 2) return ClipPoint{edges[edge], std::clamp(a.y + t * dy, box.top, box.bottom)};
    return ClipPoint{std::clamp(a.x + t * dx, box.left, box.right), edges[edge]};
  };
  ClipPoint na = e0 < 0 ? a : cut(e0, t0), nb = e1 < 0 ? b : cut(e1, t1);
  a = na;
  b = nb;
  return true;
}

std::vector<std::vector<ClipPoint>> clipPolyline(const ClipBox& box, const std::vector<ClipPoint>& points) {
  std::vector<std::vector<ClipPoint>> runs;
  if (points.size() == 1) {
    if (finite(points[0]) && inside(box, points[0])) runs.push_back({points[0], points[0]});
    return runs;
  }
  bool open = false;  // the last run ends at the unclipped end of the previous segment
  for (size_t i = 1; i < points.size(); ++i) {
    ClipPoint a = points[i - 1], b = points[i];
    if (!clipSegment(box, a, b)) {
      open = false;
      continue;
    }
    bool fromPrevious = open && a.x == points[i - 1].x && a.y == points[i - 1].y;
    if (!fromPrevious) runs.push_back({a});
    runs.back().push_back(b);
    open = b.x == points[i].x && b.y == points[i].y;
  }
  return runs;
}

namespace {
// One Sutherland-Hodgman pass against the half-plane where keep(p) holds.
template <class Keep, class Cut>
std::vector<ClipPoint> pass(const std::vector<ClipPoint>& in, Keep keep, Cut cut) {
  std::vector<ClipPoint> out;
  if (in.empty()) return out;
  ClipPoint s = in.back();
  for (const ClipPoint& e : in) {
    if (keep(e)) {
      if (!keep(s)) out.push_back(cut(s, e));
      out.push_back(e);
    } else if (keep(s)) {
      out.push_back(cut(s, e));
    }
    s = e;
  }
  return out;
}
}  // namespace

std::vector<ClipPoint> clipPolygon(const ClipBox& box, const std::vector<ClipPoint>& points) {
  std::vector<ClipPoint> p;
  for (const ClipPoint& q : points)
    if (finite(q)) p.push_back(q);
  if (std::all_of(p.begin(), p.end(), [&](const ClipPoint& q) { return inside(box, q); })) return p;
  // The crossing of s-e with the line x = v (or y = v); computed from the halves so that ends
  // near the limits of a double give no infinity.
  auto atX = [](double v) {
    return [v](const ClipPoint& s, const ClipPoint& e) {
      double t = (v / 2 - s.x / 2) / (e.x / 2 - s.x / 2);
      return ClipPoint{v, 2 * (s.y / 2 + t * (e.y / 2 - s.y / 2))};
    };
  };
  auto atY = [](double v) {
    return [v](const ClipPoint& s, const ClipPoint& e) {
      double t = (v / 2 - s.y / 2) / (e.y / 2 - s.y / 2);
      return ClipPoint{2 * (s.x / 2 + t * (e.x / 2 - s.x / 2)), v};
    };
  };
  p = pass(p, [&](const ClipPoint& q) { return q.x >= box.left; }, atX(box.left));
  p = pass(p, [&](const ClipPoint& q) { return q.x <= box.right; }, atX(box.right));
  p = pass(p, [&](const ClipPoint& q) { return q.y >= box.top; }, atY(box.top));
  p = pass(p, [&](const ClipPoint& q) { return q.y <= box.bottom; }, atY(box.bottom));
  // Rounding may leave a cut point a hair outside.
  for (ClipPoint& q : p) {
    q.x = std::clamp(q.x, box.left, box.right);
    q.y = std::clamp(q.y, box.top, box.bottom);
  }
  return p;
}
