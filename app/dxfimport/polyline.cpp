// Polylines: VERTEX entities up to SEQEND. Straight runs become arcs of at most 500 vertices,
// each bulged segment an arc of its own along the circle; all arcs of one polyline share one
// arc id and one ACODE row, which describes the polyline's header.
#include <cmath>

#include "app/dxfimport/dxfimport.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvfeat/coverage.h"

namespace {

constexpr double kPi = 3.14159265358981;
constexpr double kTwoPi = 6.28318530717962;

// The header's properties, put back into the entity record before each arc is written.
struct Header {
  Chars<31> layer;
  int32_t color = 0;
  double thick = 0;
  Chars<16> handle;
};

void restoreHeader(const Header& h) {
  DXFENT.layer = h.layer;
  DXFENT.color = h.color;
  DXFENT.thick = h.thick;
  DXFENT.handle = h.handle;
}

// Writes the buffer as one arc (with two vertices or more) and restarts it at its last vertex.
void flush(bool draw, int32_t& arcs, int32_t arcId, const Header& h) {
  DxfConversion& c = DXFCNV;
  double lx = c.nxy > 0 ? c.xy[static_cast<std::size_t>(2 * c.nxy - 2)] : 0;
  double ly = c.nxy > 0 ? c.xy[static_cast<std::size_t>(2 * c.nxy - 1)] : 0;
  if (draw) {
    restoreHeader(h);
    if (c.nxy >= 2) {
      ++arcs;
      std::span<double> pts(c.xy.data(), static_cast<std::size_t>(2 * c.nxy));
      DXFXFM(pts, c.nxy);
      PUTLIN(arcId, c.nxy, pts);
      std::array<double, 4> b;
      BOXFD2(pts, c.nxy, b);
      MAXBX2(b, c.box);
    }
  }
  if (c.nxy > 0) {
    c.xy[0] = lx;
    c.xy[1] = ly;
    c.nxy = 1;
  }
}

void append(double x, double y) {
  DxfConversion& c = DXFCNV;
  c.xy[static_cast<std::size_t>(2 * c.nxy)] = x;
  c.xy[static_cast<std::size_t>(2 * c.nxy + 1)] = y;
  ++c.nxy;
}

// Adds one vertex; true when a bulged segment became a circular arc.
bool vertex(double x, double y, double bulge, bool draw, int32_t& arcs, int32_t arcId,
            const Header& h) {
  DxfConversion& c = DXFCNV;
  if (c.nxy >= kMaxVertices) flush(draw, arcs, arcId, h);
  append(x, y);
  if (bulge == 0 || c.nxy < 2) return false;
  double x0 = c.xy[static_cast<std::size_t>(2 * c.nxy - 4)];
  double y0 = c.xy[static_cast<std::size_t>(2 * c.nxy - 3)];
  double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0;
  DXFBLG(x0, y0, x, y, bulge, cx, cy, r, a0, a1);
  if (!(r > 0) || a0 == a1) return false;
  --c.nxy;
  flush(draw, arcs, arcId, h);  // the straight run up to P0; the buffer restarts at P0
  double spacing = std::min(r * kTwoPi / 360.0, std::fabs(a1 - a0) * r / 2.0);
  int32_t n = 0, st = 0;
  GENARC(a0, a1, r, cx, cy, spacing, kMaxVertices, n, c.xy, st);
  bool made = st >= 0 && n >= 2;
  if (made) {
    // The arc's ends are the polyline's own vertices, exactly, so that its pieces stay joined.
    c.nxy = n;
    c.xy[0] = x0, c.xy[1] = y0;
    c.xy[static_cast<std::size_t>(2 * n - 2)] = x;
    c.xy[static_cast<std::size_t>(2 * n - 1)] = y;
  } else {
    c.nxy = 0;
    append(x0, y0);
    append(x, y);
  }
  flush(draw, arcs, arcId, h);
  return made;
}

}  // namespace

void DXFBLG(const double& x0, const double& y0, const double& x1, const double& y1,
            const double& bulge, double& cx, double& cy, double& r, double& a0, double& a1) {
  double dx = x1 - x0, dy = y1 - y0;
  double t = 0;
  if (dx != 0 || dy != 0) {
    t = std::atan2(std::fabs(dy), std::fabs(dx));
    if (dx < 0) t = kPi - t;
    if (dy < 0) t = kTwoPi - t;
  }
  double f = 1.570796326794905 - 2 * std::atan(std::fabs(bulge));
  r = (std::sqrt(dx * dx + dy * dy) / 2) / std::cos(f);
  double dir = bulge > 0 ? t + f : t - f;
  cx = x0 + r * std::cos(dir);
  cy = y0 + r * std::sin(dir);
  a0 = dir < kPi ? dir + kPi : dir - kPi;
  a1 = bulge > 0 ? a0 + (kPi - 2 * f) : a0 - (kPi - 2 * f);
}

void DXFPLY(const int32_t& source, int32_t& arcs, int32_t& arcId, int32_t& status) {
  DxfConversion& c = DXFCNV;
  c.insertNumber = 0;
  DXFRD(source, status);
  c.nxy = 0;
  c.curve = 0;
  if (status < 0) return;
  DxfEntity& e = DXFENT;
  bool closed = (e.flags & 1) != 0;
  Header h{e.layer, e.color, e.thick, e.handle};
  int32_t layer = 0;
  DXFLYR(e.layer, layer);
  bool draw = DXFOPT(layer, kOptArcs);
  if (draw) ++arcId;
  double firstX = 0, firstY = 0;
  double bulge = e.v42;
  bool prevValid = true, first = true;
  while (status >= 0) {
    std::string_view v = e.group.view();  // not used once the next entity is read
    if (v == "SEQEND" || v == "SEQENDS") {
      if (closed && c.nxy > 0) {
        if (vertex(firstX, firstY, e.v42, draw, arcs, arcId, h)) c.curve = 1;
      }
      flush(draw, arcs, arcId, h);
      if (draw) {
        restoreHeader(h);
        int32_t st = 0;
        DXFREC(arcId, 2, st);
      }
      c.curve = 0;
      return;
    }
    if (v == "VERTEX" || v == "VERTEXES" || v == "VERTICES") {
      if (prevValid) bulge = e.v42;
      DXFRD(source, status);
      if (status < 0) return;
      if (first) c.elevation = e.elev;
      first = false;
      if (e.flags & 16) {
        prevValid = false;  // a spline frame point: the bulge taken before it stays in use
        continue;
      }
      prevValid = true;
      if (c.nxy == 0) firstX = e.x[0], firstY = e.y[0];
      if (vertex(e.x[0], e.y[0], bulge, draw, arcs, arcId, h)) c.curve = 1;
      continue;
    }
    DXFRD(source, status);
  }
}
