// Writers of the vertex elements: lines, line strings, curves and complex headers.
// All elements of one feature carry the header ENCHDR left; a coordinate that does not fit
// the design file stops the feature with -42 before the element holding it is written.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/messages.h"

namespace {
using Header = std::array<uint16_t, 18>;

Header saveHeader() {
  Header h;
  std::copy_n(igx.eb.w.begin(), 18, h.begin());
  return h;
}
void restoreHeader(const Header& h) { std::copy(h.begin(), h.end(), igx.eb.w.begin()); }

// The range of the written vertices: built from the integers actually stored, so that it
// always holds them (a fractional low value would otherwise round above its vertex).
struct Box {
  double xl = std::numeric_limits<double>::infinity(), yl = xl;
  double xh = -xl, yh = -xl;
  void add(double x, double y) {
    xl = std::min(xl, x);
    yl = std::min(yl, y);
    xh = std::max(xh, x);
    yh = std::max(yh, y);
  }
  void store(double z) { igx.rng = {xl, yl, xh, yh, z, z}; }
};

int32_t pointWords() { return igx.dim3 ? 6 : 4; }

// The vertex count, never more than the list holds.
int32_t vertexCount() { return std::clamp(igx.vl.n, 0, kMaxVertices); }

// Writes a converted point at word n (x, y, then z in 3-D); returns the next word.
int32_t putPoint(int32_t n, double x, double y, double z, Box* box) {
  int32_t xi = igxNearest32(x);
  int32_t yi = igxNearest32(y);
  igxPutPair(n, xi);
  igxPutPair(n + 2, yi);
  if (igx.dim3) igxPutPair(n + 4, igxNearest32(z));
  if (box) box->add(xi, yi);
  return n + pointWords();
}

// The feature's z in design units (0 in 2-D); status -42 when it does not fit.
bool featureZ(double& z, int32_t& status) {
  z = 0;
  status = 0;
  if (!igx.dim3) return true;
  z = igx.es.z;
  UORZ(z, status);
  z = std::round(z);
  return status == 0;
}

// Counts the element, appends its linkage in ACODE and SOURCE mode and writes it.
void finish(int32_t unit, int32_t type, int32_t length, int32_t& status) {
  INCCNT(type);
  int32_t added = 0;
  if ((igx.acodeMode || igx.sourceMode) && igx.alkrd) {
    int32_t st = 0;
    igx.alkrd(length, added, st);  // linkage failures are reported there and not fatal
  }
  IGDSW(unit, length, added, status);
}
}  // namespace

void ENCLIN(int32_t unit, int32_t& status) {
  Header h = saveHeader();
  double z = 0;
  if (!featureZ(z, status)) return;
  VertexList& v = igx.vl;
  int32_t nv = vertexCount();
  if (nv < 2) return;
  UORXY(v.x[0], v.y[0], status);
  if (status != 0) return;
  for (int32_t i = 1; i < nv; ++i) {
    UORXY(v.x[i], v.y[i], status);
    if (status != 0) return;
    restoreHeader(h);
    Box box;
    int32_t n = putPoint(19, v.x[i - 1], v.y[i - 1], z, &box);
    n = putPoint(n, v.x[i], v.y[i], z, &box);
    box.store(z);
    RNGENC();
    finish(unit, 3, n - 1, status);
  }
}

void ENCLST(int32_t unit, int32_t& status) {
  Header h = saveHeader();
  double z = 0;
  if (!featureZ(z, status)) return;
  const VertexList& v = igx.vl;
  int32_t nv = vertexCount();
  if (nv < 2) return;
  int32_t s = 0;
  int32_t e = std::min(nv, 100) - 1;  // 0-based vertices of the piece
  for (;;) {
    restoreHeader(h);
    int32_t count = e - s + 1;
    igx.eb(kIgdsVertexCountWord) = static_cast<uint16_t>(count);
    Box box;
    int32_t n = 20;
    for (int32_t i = s; i <= e; ++i) {
      double x = v.x[i], y = v.y[i];
      UORXY(x, y, status);
      if (status != 0) return;
      n = putPoint(n, x, y, z, &box);
    }
    box.store(z);
    RNGENC();
    finish(unit, 4, n - 1, status);
    if (e >= nv - 1) return;
    s = e;
    e = std::min(nv - 1, s + 99);
  }
}

void CRVEND(const VertexList& vl, int32_t v, double& x1, double& x2, double& y1, double& y2,
            int32_t first) {
  // v is 1-based; the two neighbours lie after the vertex at the start, before it at the end.
  int32_t a = v - 1, b = first ? v : v - 2, c = first ? v + 1 : v - 3;
  x1 = vl.x[a] + (vl.x[b] - vl.x[c]);
  y1 = vl.y[a] + (vl.y[b] - vl.y[c]);
  x2 = x1 + (vl.x[a] - vl.x[b]);
  y2 = y1 + (vl.y[a] - vl.y[b]);
}

void ENCCRV(int32_t unit, int32_t& status) {
  Header h = saveHeader();
  double z = 0;
  if (!featureZ(z, status)) return;
  const VertexList& v = igx.vl;
  int32_t nv = vertexCount();
  if (nv < 3) return;  // the driver writes a line for fewer vertices
  int32_t s = 1;
  int32_t e = std::min(nv, 96);  // 1-based vertices of the piece
  for (;;) {
    if (e - s + 1 < 3) s = e - 2;
    restoreHeader(h);
    int32_t k = e - s + 1;
    igx.eb(19) = static_cast<uint16_t>(k + 4);
    double ax1, ax2, ay1, ay2, bx1, bx2, by1, by2;
    CRVEND(v, s, ax1, ax2, ay1, ay2, 1);
    CRVEND(v, e, bx1, bx2, by1, by2, 0);
    // Every point is converted before anything of the piece is stored.
    std::array<double, 2 * 100> pts;
    std::size_t m = 0;
    auto add = [&pts, &m](double x, double y) {
      pts[m++] = x;
      pts[m++] = y;
    };
    add(ax2, ay2);
    add(ax1, ay1);
    for (int32_t i = s; i <= e; ++i) add(v.x[i - 1], v.y[i - 1]);
    add(bx1, by1);
    add(bx2, by2);
    for (std::size_t i = 0; i < m; i += 2) {
      UORXY(pts[i], pts[i + 1], status);
      if (status != 0) return;
    }
    Box box;
    int32_t n = 20;
    for (std::size_t i = 0; i < m; i += 2) {
      bool vertex = i >= 4 && i < m - 4;  // the range covers the piece's own vertices
      n = putPoint(n, pts[i], pts[i + 1], z, vertex ? &box : nullptr);
    }
    box.store(z);
    RNGENC();
    finish(unit, 11, n - 1, status);
    if (e >= nv) return;
    s = e;
    e = std::min(nv, s + 95);
  }
}

void ENCCPX(int32_t unit, int32_t type, int32_t& status) {
  status = 0;
  type = static_cast<int16_t>(type);
  if (type == kIgdsComplexCurve) type = kIgdsComplexChain;
  if (type != kIgdsComplexChain && type != kIgdsComplexShape) {
    MESRTN(Field::of("ENCCPX"));
    MESINT(type);
    INFORM(Field::of(" Try to encode complex element type %1%, not supported."));
  }
  int32_t level = igx.eb(1) & 0x3F;
  igx.eb(1) = static_cast<uint16_t>(((type & 0x7F) << 8) | level);
  RangeBox r = igx.rng;
  UORXY(r.xlow, r.ylow, status);
  if (status != 0) return;
  UORXY(r.xhigh, r.yhigh, status);
  if (status != 0) return;
  double z = 0;
  if (!featureZ(z, status)) return;
  // Whole design units outward, so that the header's range holds its components.
  igx.rng = igxOutward(r.xlow, r.ylow, r.xhigh, r.yhigh, z);
  RNGENC();
  igx.eb(17) = static_cast<uint16_t>(igx.eb(17) | 0x0800);
  igx.eb(19) = static_cast<uint16_t>(igx.cpxWords);
  igx.eb(20) = static_cast<uint16_t>(igx.cpxCount);
  for (int32_t n = 21; n <= 24; ++n) igx.eb(n) = 0;
  finish(unit, type, 24, status);
}
