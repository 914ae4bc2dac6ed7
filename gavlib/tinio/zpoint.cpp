// The surface value at a point: the plane of the located triangle, or, beside a node without
// z, the value a short trace finds across the triangle's edges.
#include <algorithm>
#include <cmath>

#include "gavlib/tinio/tin.h"

// Finds z by locating the triangle around p and evaluating its plane. Where that gives no value,
// it goes on only if the vertices without z carry practically no weight, then steps off p across
// each edge in turn and takes the first z a trace meets.
float TIN_ZAtPoint(TinState* s, TinPoint p) {
  TinCursor* c = TIN_Locate(s, p);
  float z = s->planeZ(c);
  if (c->outside) z = s->noDataZ;
  if (z != s->noDataZ) return z;
  const float nd = s->noDataZ;
  const double eps = 1e-10;
  // Each vertex lacking z needs a weight of at most eps, and at least one vertex must have z.
  const bool has1 = c->z1 != nd, has2 = c->z2 != nd, has3 = c->z3 != nd;
  bool found = false;
  if (!has1) {
    if (c->weight1 <= eps) {
      if (!has2) found = has3 && c->weight2 <= eps;
      else if (!has3) found = c->weight3 <= eps;
      else found = true;
    }
  } else if (!has2) {
    if (c->weight2 <= eps) found = has3 || c->weight3 <= eps;
  } else if (!has3) {
    found = c->weight3 <= eps;
  }
  if (!found || c->outside) return nd;
  // An extent of 1000 by 2000 gives a step of 5e-5.
  const double d = 5e-8 * std::min(s->extent[2] - s->extent[0], s->extent[3] - s->extent[1]);
  const TinPoint v[3] = {c->vertex1, c->vertex2, c->vertex3};
  for (int32_t k = 0; k < 3; ++k) {
    const TinPoint a = v[k], b = v[(k + 1) % 3];
    double nx = a.y - b.y, ny = b.x - a.x, len = std::hypot(nx, ny);
    if (len == 0) continue;
    TinPoint q{p.x + nx / len * d, p.y + ny / len * d};
    if (TIN_TraceStart(s) != 0) return nd;
    TIN_TraceAddPoint(s, p);
    int32_t n = TIN_TraceAddPoint(s, q);
    if (n > 2) {
      TinTracePoint t;
      TIN_TraceNextCrossing(s, &t);
      TIN_TraceNextCrossing(s, &t);
      if (t.z != nd) {
        TIN_TraceEnd(s);
        return t.z;
      }
    }
    TIN_TraceEnd(s);
  }
  return nd;
}
