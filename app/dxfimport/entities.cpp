// The entity handlers: points, texts, attributes, lines, faces, circles and arcs, inserts and
// shapes. Each collects its entity, asks its layer's options and writes arcs, label points and
// annotation with their rows; points are mapped from the current block level into the coverage.
// An entity whose collection fails (the drawing ends inside it) converts nothing.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/dxfimport/dxfimport.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvfeat/coverage.h"

namespace {

constexpr double kDegPerRad = 57.295779513081925;
constexpr double kTwoPi = 6.283185307179622;

DxfConversion& cnv() { return DXFCNV; }

// Collects the entity from the current level's source.
void collect(int32_t& status) { DXFRD(dxfSource(), status); }

int32_t layerNumber() {
  // An entity whose layer cannot be registered (the table is full) converts nothing; the end
  // of the conversion says how many there were.
  int32_t number = 0;
  DXFLYR(DXFENT.layer, number);
  if (number == 0) ++cnv().unlayered;
  return number;
}

void startEntity() { cnv().elevation = DXFENT.elev; }

void growBox(std::span<const double> xy, int32_t n) {
  std::array<double, 4> b;
  BOXFD2(xy, n, b);
  MAXBX2(b, cnv().box);
}

void writeLabel(double x, double y) {
  DxfConversion& c = cnv();
  ++c.labels;
  std::array<double, 2> p{x, y};
  PUTPNT(c.labels, p);
  int32_t st = 0;
  DXFREC(c.labels, 1, st);
  growBox(p, 1);
}

void mapAndLabel(double x, double y) {
  std::array<double, 2> p{x, y};
  DXFXFM(p, 1);
  writeLabel(p[0], p[1]);
}

// Writes the first n points of the buffer (entity coordinates) as one arc with its row.
void writeArc(int32_t n) {
  DxfConversion& c = cnv();
  std::span<double> pts(c.xy.data(), static_cast<std::size_t>(2 * n));
  DXFXFM(pts, n);
  ++c.arcs;
  ++c.arcId;
  PUTLIN(c.arcId, n, pts);
  int32_t st = 0;
  DXFREC(c.arcId, 2, st);
  growBox(pts, n);
}

void blankStyleIsStandard() {
  if (DXFENT.style.len() == 0) DXFENT.style.set("STANDARD");
}

// The label point of a text or attribute: the alignment point when there is one.
void textLabel() {
  if (DXFENT.npts >= 2)
    mapAndLabel(DXFENT.x[1], DXFENT.y[1]);
  else
    mapAndLabel(DXFENT.x[0], DXFENT.y[0]);
}

// The annotation of a text or attribute of nchars characters (its text's length).
void annotation(int32_t layer, int32_t nchars) {
  DxfConversion& c = cnv();
  DxfEntity& e = DXFENT;
  ++c.annos;
  double a = e.a50 / kDegPerRad;
  double h = e.v40;
  std::array<double, 4> pts{e.x[0], e.y[0], 0, 0};
  int32_t npts = 1;
  if (h == 0) {
    h = 0.25;
    pts[2] = e.x[0] + std::cos(a);
    pts[3] = e.y[0] + std::sin(a);
    npts = 2;
  }
  double w = nchars * h;
  double cx = e.x[0] + w * std::cos(a) - h * std::sin(a);
  double cy = e.y[0] + w * std::sin(a) + h * std::cos(a);
  std::array<double, 4> corners{std::min(e.x[0], cx), std::min(e.y[0], cy), std::max(e.x[0], cx),
                                std::max(e.y[0], cy)};
  DXFXFM(pts, npts);
  DXFXFM(corners, 2);
  std::array<double, 4> box{std::min(corners[0], corners[2]), std::min(corners[1], corners[3]),
                            std::max(corners[0], corners[2]), std::max(corners[1], corners[3])};
  MAXBX2(box, c.box);
  std::size_t li = static_cast<std::size_t>(layer);
  if (DXFLYT.annoLevel[li] < 0) DXFLYT.annoLevel[li] = ++c.annoLevels;
  e.a50 += c.levels[static_cast<std::size_t>(c.level)].rot;
  int32_t colour = e.color != 0 ? e.color : DXFLYT.color[li];
  if (colour == 0) colour = c.textColor;
  std::array<double, 2> xs{pts[0], pts[2]}, ys{pts[1], pts[3]};
  PUTTXT(c.annos, nchars, e.text, npts, xs, ys, colour, e.a50, e.v40, -100.0,
         DXFLYT.annoLevel[li]);
}

}  // namespace

void DXFPNT(int32_t& status) {
  cnv().insertNumber = 0;
  collect(status);
  if (status < 0) return;
  startEntity();
  int32_t layer = layerNumber();
  if (DXFOPT(layer, kOptPoints)) mapAndLabel(DXFENT.x[0], DXFENT.y[0]);
}

void DXFTXT(int32_t& status) {
  collect(status);
  if (status < 0) return;
  startEntity();
  blankStyleIsStandard();
  int32_t layer = layerNumber();
  DxfConversion& c = cnv();
  c.insertNumber = 0;
  if (!DXFOPT(layer, kOptTextPoints | kOptTextAnno)) return;
  if (DXFOPT(layer, kOptTextAnno)) {
    if (auto nchars = static_cast<int32_t>(DXFENT.text.len()); nchars > 0) {
      annotation(layer, nchars);
    } else if (DXFOPT(layer, kOptTextPoints)) {
      // The blank text still takes its annotation id; the report leaves it out.
      ++c.annos;
      ++c.blankAnnos;
    }
  }
  if (DXFOPT(layer, kOptTextPoints)) textLabel();
}

void DXFATR(int32_t& status) {
  collect(status);
  if (status < 0) return;
  DxfConversion& c = cnv();
  // Attribute definitions inside an expanded block are not converted.
  if (c.lastExpansion > 1 && c.levels[static_cast<std::size_t>(c.lastExpansion)].replay) return;
  startEntity();
  blankStyleIsStandard();
  int32_t layer = layerNumber();
  if (!DXFOPT(layer, kOptAtPoints | kOptAtAnno)) return;
  if (DXFOPT(layer, kOptAtAnno))
    if (auto nchars = static_cast<int32_t>(DXFENT.text.len()); nchars > 0) annotation(layer, nchars);
  if (DXFOPT(layer, kOptAtPoints)) {
    if (!DXFOPT(layer, kOptInserts)) c.insertNumber = 0;
    textLabel();
  }
}

void DXFLIN(int32_t& status) {
  DxfConversion& c = cnv();
  c.insertNumber = 0;
  c.curve = 0;
  collect(status);
  if (status < 0) return;
  startEntity();
  int32_t layer = layerNumber();
  if (!DXFOPT(layer, kOptArcs)) return;
  if (DXFENT.x[0] == DXFENT.x[1] && DXFENT.y[0] == DXFENT.y[1]) {
    ++c.zeroLength;
    return;
  }
  c.xy[0] = DXFENT.x[0], c.xy[1] = DXFENT.y[0], c.xy[2] = DXFENT.x[1], c.xy[3] = DXFENT.y[1];
  writeArc(2);
}

void DXFFAC(int32_t& status) {
  DxfConversion& c = cnv();
  std::string kind = DXFENT.group.str();
  c.insertNumber = 0;
  c.curve = 0;
  collect(status);
  if (status < 0) return;
  startEntity();
  int32_t n = DXFENT.npts;
  std::array<int, 5> order{0, 1, 2, 3, 0};
  bool swap = n == 4 && kind != "3DFACE" && kind != "3DFACES";
  if (swap) order = {0, 1, 3, 2, 0};
  int32_t nv = n >= 3 ? n + 1 : n;
  for (int32_t k = 0; k < nv; ++k) {
    int i = k < n ? order[static_cast<std::size_t>(k)] : 0;
    c.xy[static_cast<std::size_t>(2 * k)] = DXFENT.x[static_cast<std::size_t>(i)];
    c.xy[static_cast<std::size_t>(2 * k + 1)] = DXFENT.y[static_cast<std::size_t>(i)];
  }
  int32_t layer = layerNumber();
  if (DXFOPT(layer, kOptArcs) && nv >= 2) writeArc(nv);
}

void DXFCIR(int32_t& status) {
  DxfConversion& c = cnv();
  std::string kind = DXFENT.group.str();
  c.insertNumber = 0;
  collect(status);
  if (status < 0) return;
  startEntity();
  DxfEntity& e = DXFENT;
  double r = e.v40;
  int32_t n = 1;
  c.xy[0] = e.x[0], c.xy[1] = e.y[0];
  bool isArc = kind == "ARC" || kind == "ARCS";
  double a0 = e.a50, a1 = e.a51;
  if (isArc) {
    if (a0 < 0) a0 += 360.0;
    if (a1 < 0) a1 += 360.0;
  }
  bool centreOnly = r <= 0 || (isArc && std::fabs(a1 - a0) < 0.001);
  if (!centreOnly) {
    double spacing = r * (c.level == 1 ? 0.01745329251994339 : 0.17453292519943395);
    double start = 0, end = kTwoPi;
    if (isArc) {
      start = a0 / kDegPerRad;
      end = a1 / kDegPerRad;
      if (end < start) end += kTwoPi;
      spacing = std::min(spacing, (end - start) * r / 2.01);
    }
    int32_t st = 0;
    // No spacing left (start and end in one direction, as in 370 to 10 degrees, or angles
    // that leave no sweep): the arc has no length, like the near-equal angles above, rather
    // than a failure that would end the whole drawing.
    if (spacing > 0) GENARC(start, end, r, e.x[0], e.y[0], spacing, kMaxVertices, n, c.xy, st);
    if (st < 0) {
      status = st;
      return;
    }
    if (!isArc && n >= 2) {
      // A full turn ends where it starts, exactly: the outline is closed.
      c.xy[static_cast<std::size_t>(2 * n - 2)] = c.xy[0];
      c.xy[static_cast<std::size_t>(2 * n - 1)] = c.xy[1];
    }
  }
  int32_t layer = layerNumber();
  if (!DXFOPT(layer, kOptArcs)) return;
  if (n < 2) {
    ++c.zeroLength;
    return;
  }
  c.curve = 1;
  writeArc(n);
  c.curve = 0;
}

void DXFINT(int32_t& status) {
  collect(status);
  if (status < 0) return;
  DxfEntity& e = DXFENT;
  e.style = Chars<10>();
  e.text = Chars<255>();
  e.v40 = e.v41 != 0 ? e.v41 : 1.0;
  startEntity();
  int32_t layer = layerNumber();
  DxfConversion& c = cnv();
  if (DXFOPT(layer, kOptInserts)) {
    ++c.inserts;
    c.insertNumber = c.inserts;
    mapAndLabel(e.x[0], e.y[0]);
  } else if (DXFOPT(layer, kOptBlocks)) {
    c.levels[static_cast<std::size_t>(c.level)].savedInsert = c.insertNumber;
    DXFINS(status);
    c.lastExpansion = c.level;
  }
}

void DXFSHP(int32_t& status) {
  collect(status);
  if (status < 0) return;
  DxfEntity& e = DXFENT;
  e.style = Chars<10>();
  e.text = Chars<255>();
  if (e.v41 != 0) e.v40 *= e.v41;
  startEntity();
  int32_t layer = layerNumber();
  DxfConversion& c = cnv();
  if (DXFOPT(layer, kOptInserts)) {
    c.insertNumber = 0;
    mapAndLabel(e.x[0], e.y[0]);
  } else if (DXFOPT(layer, kOptBlocks)) {
    c.levels[static_cast<std::size_t>(c.level)].savedInsert = c.insertNumber;
    DXFINS(status);
    c.lastExpansion = c.level;
  } else if (DXFOPT(layer, kOptPoints)) {
    mapAndLabel(e.x[0], e.y[0]);
  }
}
