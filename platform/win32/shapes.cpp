// Lines, polygons, rectangles, ellipses and focus rectangles. Every shape first collects its
// pixels into a mask and then applies the drawing mode once per pixel, so that a shape drawn
// twice in an inverting mode restores the surface exactly, joins and caps included.
#include <algorithm>
#include <cmath>

#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

// One byte per pixel of the clip, row after row. Callers use surface coordinates, and mark and at
// subtract the clip's corner; right and bottom are exclusive. The fields must stay in this order,
// since w and h are computed from clip and on is sized from w and h.
struct Mask {
  RECT clip;
  int w = 0, h = 0;
  std::vector<uint8_t> on;
  explicit Mask(RECT c) : clip(c), w(std::max(0, c.right - c.left)), h(std::max(0, c.bottom - c.top)),
                          on(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
  void mark(int x, int y) {
    // Shapes may mark freely beyond the clip, as such pixels are dropped here. Marking a pixel
    // twice leaves the same 1, so overlapping segments, joins and caps do no harm.
    if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
    on[static_cast<size_t>(y - clip.top) * static_cast<size_t>(w) + static_cast<size_t>(x - clip.left)] = 1;
  }
  bool at(int x, int y) const {
    if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return false;
    return on[static_cast<size_t>(y - clip.top) * static_cast<size_t>(w) + static_cast<size_t>(x - clip.left)];
  }
  // Compares by index, not by coordinates, so both masks must have been made with the same clip.
  void remove(const Mask& m) {
    for (size_t i = 0; i < on.size(); ++i)
      if (m.on[i]) on[i] = 0;
  }
};

struct Pen {
  bool none = false;
  int width = 1;
  DWORD cap = PS_ENDCAP_ROUND, join = PS_JOIN_ROUND;
  uint32_t colour = 0;
};

struct Ctx {
  Dc* d = nullptr;
  Surface* s = nullptr;
  RECT clip;
};

bool open(HDC h, Ctx& c) {
  c.d = dc(h);
  c.s = c.d ? target(*c.d) : nullptr;
  if (!c.s) {
    setError(ERROR_INVALID_HANDLE);
    return false;
  }
  c.clip = clipOf(*c.d, *c.s);
  return true;
}

Pen penOf(Ctx& c) {
  Pen p;
  GdiObj* o = object(c.d->pen);
  // The low four bits of the style hold the line kind, 0xF00 the cap and 0xF000 the join. A
  // missing pen object is treated like PS_NULL.
  if (!o || (o->penStyle & 0xF) == PS_NULL) {
    p.none = true;
    return p;
  }
  p.width = o->width;
  p.cap = o->penStyle & 0xF00;
  p.join = o->penStyle & 0xF000;
  p.colour = forSurface(*c.s, *c.d, resolve(*c.d, o->colour));
  return p;
}

// Each result depends on the pixel already on the surface, so a mask must be applied once only; a
// second pass in an inverting mode would undo the first.
void applyPen(Ctx& c, const Mask& m, uint32_t colour) {
  for (int y = m.clip.top; y < m.clip.bottom; ++y)
    for (int x = m.clip.left; x < m.clip.right; ++x)
      if (m.at(x, y)) c.s->put(x, y, rop2(c.d->rop2, colour, c.s->get(x, y)));
}

void applyBrush(Ctx& c, const Mask& m) {
  GdiObj scratch;
  const GdiObj* b = brushOf(c.d->brush, scratch);
  if (!b || b->brushStyle == BS_NULL) return;
  for (int y = m.clip.top; y < m.clip.bottom; ++y)
    for (int x = m.clip.left; x < m.clip.right; ++x)
      if (m.at(x, y)) c.s->put(x, y, rop2(c.d->rop2, brushAt(*c.d, *c.s, *b, x, y), c.s->get(x, y)));
}

// A one-pixel line without its last point. The walk stays within the clip: a line far longer
// than any surface is first cut to the clip (pixels outside it are dropped anyway).
void thinLine(Mask& m, POINT a, POINT b) {
  // About a million pixels. Lines that end nearer than this are walked in full, so their steps do
  // not depend on the clip.
  constexpr int64_t kFar = int64_t{1} << 20;
  auto far = [&](POINT p) {
    return p.x < m.clip.left - kFar || p.x > m.clip.right + kFar || p.y < m.clip.top - kFar || p.y > m.clip.bottom + kFar;
  };
  // Writes the line as a + t * (b - a) and narrows t0..t1 side by side: left, right, top, bottom.
  // With a clip of 0 to 100 and x running from -2000000 to 2000000, the cut ends are x = -2 and x
  // = 102. The margin of two pixels keeps both cut ends, and the last point that is left out,
  // outside the visible part.
  if (far(a) || far(b)) {
    double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y, t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - (m.clip.left - 2), (m.clip.right + 2) - x0, y0 - (m.clip.top - 2), (m.clip.bottom + 2) - y0};
    for (int i = 0; i < 4; ++i) {
      // The line runs parallel to this side: it lies wholly beyond it when q is negative,
      // otherwise the side sets no limit.
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      double t = q[i] / p[i];
      // A negative p means the line enters across this side, which raises the start; a positive
      // one means it leaves, which lowers the end. Once the start passes the end, nothing is
      // visible.
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return;
    }
    a = POINT{static_cast<LONG>(std::lround(x0 + t0 * dx)), static_cast<LONG>(std::lround(y0 + t0 * dy))};
    b = POINT{static_cast<LONG>(std::lround(x0 + t1 * dx)), static_cast<LONG>(std::lround(y0 + t1 * dy))};
  }
  // The differences are taken in 64 bits because two LONG values can lie further apart than 32
  // bits hold. dy is kept negative so that err can carry both axes.
  int64_t dx = std::abs(int64_t{b.x} - a.x), dy = -std::abs(int64_t{b.y} - a.y);
  int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, err = dx + dy;
  int64_t x = a.x, y = a.y;
  // Ends before b is marked, so a following segment that starts at b marks it instead. A line of
  // no length marks nothing.
  while (x != b.x || y != b.y) {
    m.mark(static_cast<int>(x), static_cast<int>(y));
    // Both tests use the same e2, so one round can step in x and y together. From (0,0) to (4,2)
    // the marks are (0,0), (1,1), (2,1) and (3,2).
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

struct V {
  double x, y;
};

// The first and last pixel of a span from v that can lie in a clip that starts (or ends) at
// edge: floor and ceil of v kept a pixel beyond the edge, so no conversion overflows.
int lowIn(double v, LONG edge) { return static_cast<int>(std::max<double>(std::floor(v), edge - 1.0)); }
int highIn(double v, LONG edge) { return static_cast<int>(std::min<double>(std::ceil(v), edge + 1.0)); }
// Held on both sides, as either end of a span may lie left or right of the clip. For a clip of 0
// to 100, a value of 1e12 becomes 101.
int ceilWithin(double v, LONG low, LONG high) { return static_cast<int>(std::clamp<double>(std::ceil(v), low - 1.0, high + 1.0)); }

// Pixels whose centres lie in a convex polygon.
void convex(Mask& m, const std::vector<V>& p) {
  if (p.size() < 3) return;
  double minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
  for (const V& v : p) {
    minx = std::min(minx, v.x);
    maxx = std::max(maxx, v.x);
    miny = std::min(miny, v.y);
    maxy = std::max(maxy, v.y);
  }
  // Only pixels of the clip can be marked.
  int y0 = lowIn(miny, m.clip.top), y1 = highIn(maxy, m.clip.bottom), x0 = lowIn(minx, m.clip.left),
      x1 = highIn(maxx, m.clip.right);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double cx = x + 0.5, cy = y + 0.5;
      int sign = 0;
      bool in = true;
      for (size_t i = 0; i < p.size() && in; ++i) {
        const V& a = p[i];
        const V& b = p[(i + 1) % p.size()];
        // The sign of the cross product tells on which side of the edge the centre lies. Inside,
        // all the signs agree, whichever way round the points run. For the square (0,0), (2,0),
        // (2,2), (0,2), the centre (2.5,0.5) gives +1 on the first edge and -1 on the second, so
        // it is out.
        double cr = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
        // A centre on the edge itself fits either side, so it does not rule the pixel out.
        if (std::fabs(cr) < 1e-9) continue;
        int sg = cr > 0 ? 1 : -1;
        if (sign == 0) sign = sg;
        in = sg == sign;
      }
      if (in) m.mark(x, y);
    }
}

// With c at a pixel centre and r = 1.5, the diagonal neighbours have a squared distance of 2,
// within 2.25, so a pen of width 3 gives a full block of 3 by 3.
void disc(Mask& m, V c, double r) {
  for (int y = lowIn(c.y - r, m.clip.top); y <= highIn(c.y + r, m.clip.bottom); ++y)
    for (int x = lowIn(c.x - r, m.clip.left); x <= highIn(c.x + r, m.clip.right); ++x) {
      double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
      if (dx * dx + dy * dy <= r * r) m.mark(x, y);
    }
}

// The pixels of a pen along a path of points (closed or not).
void stroke(Mask& m, const Pen& pen, std::vector<POINT> pts, bool closed) {
  if (pts.empty()) return;
  // A ring ends with a copy of its first point; the join loop below relies on that.
  if (closed && (pts.front().x != pts.back().x || pts.front().y != pts.back().y)) pts.push_back(pts.front());
  // Thin pens take no caps or joins. In a ring each corner is marked as the start of the next
  // segment, while an open path lacks its last point.
  if (pen.width <= 1) {
    for (size_t i = 1; i < pts.size(); ++i) thinLine(m, pts[i - 1], pts[i]);
    return;
  }
  double hw = pen.width / 2.0;
  std::vector<V> v;
  // The path runs through pixel centres: a horizontal pen of width 3 at y = 10 covers 9 to 12,
  // that is rows 9, 10 and 11.
  for (const POINT& p : pts) v.push_back(V{p.x + 0.5, p.y + 0.5});
  // A vector of half the pen's width at right angles to the segment; two equal points give a zero
  // vector instead of a division by zero.
  auto normal = [&](V a, V b) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return len > 0 ? V{-dy / len * hw, dx / len * hw} : V{0, 0};
  };
  for (size_t i = 1; i < v.size(); ++i) {
    V a = v[i - 1], b = v[i], n = normal(a, b);
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    V ext{0, 0};
    if (len > 0 && pen.cap == PS_ENDCAP_SQUARE) ext = V{dx / len * hw, dy / len * hw};
    // Only the two outer ends of an open path are lengthened for a square cap; inner points are
    // left to the joins.
    V a2 = (i == 1 && !closed) ? V{a.x - ext.x, a.y - ext.y} : a;
    V b2 = (i + 1 == v.size() && !closed) ? V{b.x + ext.x, b.y + ext.y} : b;
    // The corners must go round the quadrilateral in order, since convex takes neighbours in the
    // list as edges.
    if (len > 0) convex(m, {{a2.x + n.x, a2.y + n.y}, {b2.x + n.x, b2.y + n.y}, {b2.x - n.x, b2.y - n.y}, {a2.x - n.x, a2.y - n.y}});
  }
  if (!closed && pen.cap == PS_ENDCAP_ROUND) {
    disc(m, v.front(), hw);
    disc(m, v.back(), hw);
  }
  // Joins at the inner points (and at the closing point of a ring).
  for (size_t i = 1; i + 1 < v.size() + (closed ? 1 : 0); ++i) {
    V p = v[i], prev = v[i - 1], next = v[(i + 1) < v.size() ? i + 1 : 1];
    if (pen.join == PS_JOIN_ROUND) {
      disc(m, p, hw);
      continue;
    }
    V n1 = normal(prev, p), n2 = normal(p, next);
    // Which side is the outer one depends on the turn, so both are handled alike.
    for (int side : {1, -1}) {
      V c1{p.x + side * n1.x, p.y + side * n1.y}, c2{p.x + side * n2.x, p.y + side * n2.y};
      if (pen.join == PS_JOIN_MITER) {
        // The mitre point: where the two offset lines meet, unless it lies too far out.
        V d1{p.x - prev.x, p.y - prev.y}, d2{next.x - p.x, next.y - p.y};
        // Zero when the two segments are parallel; there is then no crossing point and the plain
        // triangle below is used.
        double den = d1.x * d2.y - d1.y * d2.x;
        if (std::fabs(den) > 1e-9) {
          // For a path (0,0), (10,0), (10,10) with half width 2, side -1 gives c1 = (10,-2) and c2
          // = (12,0). Then t = 20 / 100 = 0.2 and the mitre point is (12,-2), about 2.8 from the
          // corner and well within the limit of 20.
          double t = ((c2.x - c1.x) * d2.y - (c2.y - c1.y) * d2.x) / den;
          V mp{c1.x + d1.x * t, c1.y + d1.y * t};
          if (std::hypot(mp.x - p.x, mp.y - p.y) <= 10 * hw) {
            convex(m, {p, c1, mp, c2});
            continue;
          }
        }
      }
      convex(m, {p, c1, c2});
    }
  }
}

// Pixels inside a polygon by the alternate rule, sampled at pixel centres.
void alternateFill(Mask& m, const std::vector<POINT>& p) {
  if (p.size() < 3) return;
  int miny = p[0].y, maxy = p[0].y;
  for (const POINT& q : p) {
    miny = std::min<int>(miny, q.y);
    maxy = std::max<int>(maxy, q.y);
  }
  std::vector<double> xs;
  for (int y = std::max<int>(miny, m.clip.top); y < std::min<int>(maxy, m.clip.bottom); ++y) {
    double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < p.size(); ++i) {
      POINT a = p[i], b = p[(i + 1) % p.size()];
      if (a.y == b.y) continue;
      // Points are whole numbers and cy ends in .5, so a row never runs through a corner. Each
      // edge is either crossed or missed, and the number of crossings is even.
      if ((cy >= a.y && cy < b.y) || (cy >= b.y && cy < a.y))
        xs.push_back(a.x + (cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
    }
    // Sorted crossings pair up as entry and exit. Crossings at 2 and 6 mark pixels 2 to 5, those
    // whose centres lie between them.
    std::sort(xs.begin(), xs.end());
    // Only the part of a span inside the clip is walked.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = ceilWithin(xs[i] - 0.5, m.clip.left, m.clip.right); x < ceilWithin(xs[i + 1] - 0.5, m.clip.left, m.clip.right); ++x)
        m.mark(x, y);
  }
}

// Marks the pixels from (x0, y0) up to but not including (x1, y1) that lie in the clip.
void markInside(Mask& m, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // The bounds are 64 bits wide so that callers can add or subtract 1 at the ends of the int range
  // without overflow.
  for (int64_t y = std::max<int64_t>(y0, m.clip.top); y < std::min<int64_t>(y1, m.clip.bottom); ++y)
    for (int64_t x = std::max<int64_t>(x0, m.clip.left); x < std::min<int64_t>(x1, m.clip.right); ++x)
      m.mark(static_cast<int>(x), static_cast<int>(y));
}

bool ellipseInside(double x, double y, double cx, double cy, double a, double b) {
  // Besides empty boxes this serves Ellipse with a wide pen: when the pen uses up a radius there
  // is no inner ellipse, and the whole shape becomes outline.
  if (a <= 0 || b <= 0) return false;
  double u = (x - cx) / a, v = (y - cy) / b;
  return u * u + v * v <= 1.0;
}

}  // namespace
}  // namespace win32

using namespace win32;

BOOL Polyline(HDC h, const POINT* points, int count) {
  if (failed("Polyline")) return FALSE;
  Ctx c;
  if (!open(h, c) || !points || count < 2) return FALSE;
  Pen pen = penOf(c);
  // A null pen counts as success with nothing drawn.
  if (pen.none) return TRUE;
  Mask m(c.clip);
  stroke(m, pen, std::vector<POINT>(points, points + count), false);
  applyPen(c, m, pen.colour);
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  if (failed("Polygon")) return FALSE;
  Ctx c;
  if (!open(h, c) || !points || count < 2) return FALSE;
  std::vector<POINT> pts(points, points + count);
  Pen pen = penOf(c);
  Mask outline(c.clip);
  if (!pen.none) stroke(outline, pen, pts, true);
  Mask fill(c.clip);
  alternateFill(fill, pts);
  // Outline and fill must not share pixels, or the drawing mode would act on them twice. Two
  // points are accepted, but then only the outline appears.
  fill.remove(outline);
  applyBrush(c, fill);
  if (!pen.none) applyPen(c, outline, pen.colour);
  return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  if (failed("Rectangle")) return FALSE;
  Ctx c;
  if (!open(h, c)) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  Pen pen = penOf(c);
  Mask outline(c.clip), fill(c.clip);
  if (pen.none) {
    // Without a pen the rectangle is one pixel smaller each way.
    markInside(fill, int64_t{left}, int64_t{top}, int64_t{right} - 1, int64_t{bottom} - 1);
    applyBrush(c, fill);
    return TRUE;
  }
  // Right and bottom are exclusive, so the pen's path runs through right - 1 and bottom - 1.
  // Rectangle(0, 0, 10, 5) strokes the corners (0,0), (9,0), (9,4) and (0,4), and fills columns 1
  // to 8 of rows 1 to 3.
  if (right - left >= 1 && bottom - top >= 1)
    stroke(outline, pen, {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}}, true);
  markInside(fill, int64_t{left} + 1, int64_t{top} + 1, int64_t{right} - 1, int64_t{bottom} - 1);
  // A wide pen reaches into the interior, so the pixels it covers are taken from the fill.
  fill.remove(outline);
  applyBrush(c, fill);
  applyPen(c, outline, pen.colour);
  return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
  if (failed("Ellipse")) return FALSE;
  Ctx c;
  if (!open(h, c)) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  Pen pen = penOf(c);
  double cx = (double(left) + right) / 2.0, cy = (double(top) + bottom) / 2.0, a = (double(right) - left) / 2.0,
         b = (double(bottom) - top) / 2.0;
  int w = pen.none ? 0 : pen.width;
  Mask inside(c.clip), outline(c.clip);
  // Whether a pixel is inside or on the edge depends on its neighbours only: the clip's pixels suffice.
  for (int y = std::max<int>(top, inside.clip.top); y < std::min<int>(bottom, inside.clip.bottom); ++y)
    for (int x = std::max<int>(left, inside.clip.left); x < std::min<int>(right, inside.clip.right); ++x) {
      if (!ellipseInside(x + 0.5, y + 0.5, cx, cy, a, b)) continue;
      inside.mark(x, y);
      bool edge = false;
      if (w == 1) {
        // For a thin pen a pixel is edge when the centre of its left, right, upper or lower
        // neighbour falls outside.
        edge = !ellipseInside(x - 0.5, y + 0.5, cx, cy, a, b) || !ellipseInside(x + 1.5, y + 0.5, cx, cy, a, b) ||
               !ellipseInside(x + 0.5, y - 0.5, cx, cy, a, b) || !ellipseInside(x + 0.5, y + 1.5, cx, cy, a, b);
      } else if (w > 1) {
        // A wide pen fills the ring between the ellipse and one whose radii are w smaller, so it
        // stays inside the box, whereas Rectangle centres its pen on the frame. With a box of 0 to
        // 10 and w = 2, the pixel (0,5) is inside radius 5 but outside radius 3, so it is edge.
        edge = !ellipseInside(x + 0.5, y + 0.5, cx, cy, a - w, b - w);
      }
      if (edge) outline.mark(x, y);
    }
  inside.remove(outline);
  applyBrush(c, inside);
  if (w > 0) applyPen(c, outline, pen.colour);
  return TRUE;
}

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  Dc* d = dc(h);
  if (!d) return FALSE;
  // Handed out before the position is overwritten.
  if (old) *old = d->pos;
  d->pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  if (failed("LineTo")) return FALSE;
  Dc* d = dc(h);
  if (!d) return FALSE;
  // The start is copied first, since the next line replaces it. The position moves on even when
  // the pen is null or open fails.
  POINT pts[2] = {d->pos, POINT{x, y}};
  d->pos = POINT{x, y};
  Ctx c;
  if (!open(h, c)) return FALSE;
  Pen pen = penOf(c);
  if (pen.none) return TRUE;
  Mask m(c.clip);
  stroke(m, pen, std::vector<POINT>(pts, pts + 2), false);
  applyPen(c, m, pen.colour);
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* r) {
  Ctx c;
  if (!open(h, c) || !r) return FALSE;
  if (r->right <= r->left || r->bottom <= r->top) return TRUE;
  // A dotted frame, every other pixel inverted: drawing it again erases it.
  Mask m(c.clip);
  // The choice rests on x + y alone, so a corner reached by both loops gets the same answer. A
  // frame of 4 by 3 at (0,0) has dots at x = 0 and 2 in its top and bottom rows, and at (3,1).
  for (int x = r->left; x < r->right; ++x)
    for (int y : {static_cast<int>(r->top), static_cast<int>(r->bottom - 1)})
      if (((x + y) & 1) == 0) m.mark(x, y);
  for (int y = r->top; y < r->bottom; ++y)
    for (int x : {static_cast<int>(r->left), static_cast<int>(r->right - 1)})
      if (((x + y) & 1) == 0) m.mark(x, y);
  // Uses neither the pen nor the drawing mode: the same exclusive-or applied twice gives back the
  // first value.
  for (int y = m.clip.top; y < m.clip.bottom; ++y)
    for (int x = m.clip.left; x < m.clip.right; ++x)
      if (m.at(x, y)) c.s->put(x, y, c.s->get(x, y) ^ kWhite);
  return TRUE;
}
