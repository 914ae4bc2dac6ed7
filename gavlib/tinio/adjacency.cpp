// Edge references and the neighbour queries. Edge e of triangle t has the plain value
// 3(t - 1) + e; a stored reference is plain, hard (negated) or soft (-0x40000000 - v), and the
// four hull codes name breakline edges without a neighbour.
#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/cfiles.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"

TinEdge TIN_DecodeEdgeRef(int32_t r) { return tinDecodeRef(r); }

int32_t TIN_EdgeRefKind(int32_t r) { return tinRefKind(r, tinDecodeRef(r)); }

namespace {
bool readRef(TinState* s, int32_t t, int32_t e, int32_t& r) {
  int32_t edges[3];
  if (e < 1 || e > 3 || tinGetTriangleEdges(s, t, edges) != 0) {
    mesrtnC("TIN_Neighbor");
    nonftlC("Error geting triangle neighbors");
    return false;
  }
  r = edges[e - 1];
  return true;
}
}  // namespace

TinEdge TIN_Neighbor(TinState* s, int32_t t, int32_t e) {
  int32_t r;
  if (!readRef(s, t, e, r)) return {0, -1};
  return TIN_DecodeEdgeRef(r);
}

TinEdge TIN_NeighborKind(TinState* s, int32_t t, int32_t e, int32_t* kind) {
  int32_t r;
  if (!readRef(s, t, e, r)) return {0, -1};
  TinEdge n = TIN_DecodeEdgeRef(r);
  if (kind) *kind = n.triangle == 0 ? 1 : TIN_EdgeRefKind(r);
  return n;
}

TinEdge TIN_DataNeighbor(TinState* s, int32_t t, int32_t e) {
  int32_t r;
  if (!readRef(s, t, e, r)) return {0, -1};
  TinEdge n = TIN_DecodeEdgeRef(r);
  if (n.triangle == 0) return n;
  if (!tinActive(s, n.triangle)) return {0, 0};
  if (TIN_EdgeRefKind(r) == 3) n.triangle = -n.triangle;
  return n;
}

TinEdge TIN_RotateStep(TinState* s, int32_t t, int32_t e) {
  TinEdge n = TIN_Neighbor(s, t, e);
  if (n.triangle == 0) return n;
  return {n.triangle, tinPrevEdge(n.edge)};
}

TinEdge TIN_RotateStepBack(TinState* s, int32_t t, int32_t e) {
  TinEdge n = TIN_Neighbor(s, t, e);
  if (n.triangle == 0) return n;
  return {n.triangle, tinNextEdge(n.edge)};
}

namespace {
// Turns around one node until an edge without neighbour. Around an interior node the turn
// never meets the hull: a guard ends it after a full turn (back at the first triangle), or
// after more steps than the TIN has triangles when the references are damaged.
TinEdge turnToHull(TinState* s, int32_t t, int32_t e, int32_t (*turn)(int32_t)) {
  if (t == 0) return {0, 0};
  const int32_t first = t;
  int64_t limit = static_cast<int64_t>(s->triangleCount) + 1;
  for (int64_t steps = 0; steps <= limit; ++steps) {
    e = turn(e);
    TinEdge n = TIN_Neighbor(s, t, e);
    if (n.triangle == 0) return {t, e};
    if (n.edge < 1 || n.edge > 3 || n.triangle == first) return {0, 0};
    t = n.triangle;
    e = n.edge;
  }
  return {0, 0};
}
}  // namespace

TinEdge TIN_RotateToHull(TinState* s, int32_t t, int32_t e) { return turnToHull(s, t, e, tinNextEdge); }
TinEdge TIN_RotateToHullBack(TinState* s, int32_t t, int32_t e) {
  return turnToHull(s, t, e, tinPrevEdge);
}

int32_t TIN_Exists(const char* name) {
  char p[4096];
  anameC(name, p, sizeof p, kTinCodeHeader);
  if (mexistC(p)) return 1;
  anameC(name, p, sizeof p, kTinOldHeader);
  return mexistC(p);
}

bool TIN_IsNoDataZ(TinState* s, float z) { return z == s->noDataZ; }
float TIN_NoDataZ(TinState* s) { return s->noDataZ; }
