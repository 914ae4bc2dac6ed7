// Hull tracing on the current TIN: the outer hull as a point list, and the data set's hull
// list with the rings around the masked areas.
#include <cstdlib>

#include "gavlib/tinio/tinengine.h"
#include "gavlib/tinio/tinentries.h"
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/messages.h"

namespace {
int32_t nextEdge(int32_t e) { return e % 3 + 1; }
int32_t prevEdge(int32_t e) { return (e + 1) % 3 + 1; }

// The hull edge (t, e) through which a walk to a point far outside leaves the TIN.
bool startEdge(TinState* s, double x, double y, int32_t& t, int32_t& e) {
  int32_t tri = 0, node = 0, edge = 0;
  e = LocateTin(x, y, tri, node, edge);
  t = std::abs(tri);
  return t > 0 && e > 0 && t <= s->triangleCount;
}
int32_t nodeAt(int32_t t, int32_t k) {
  int32_t n[3];
  ReadTinNodes(n, t);
  return n[k - 1];
}

// Walks one ring from the boundary edge (t0, e0), handing every node on to `visit`; false
// when the ring does not close (a damaged TIN).
template <class Visit>
bool walkRing(TinState* s, int32_t t0, int32_t e0, TinNeighborRoutine n, Visit visit) {
  const int32_t a = nodeAt(t0, e0);
  int32_t t = t0, e = e0, b = nodeAt(t0, prevEdge(e0));
  const int64_t limit = 2 * static_cast<int64_t>(s->nodeCount) + 8;
  for (int64_t i = 0; i < limit; ++i) {
    TINHST(t, e, b, n);
    if (!visit(b)) return false;
    if (t == t0 && e == e0 && b == a) return true;
  }
  mesrtnC("TINHUL");
  nonftlC("The hull of the Tin does not close; the Tin is damaged.");
  return false;
}
}  // namespace

void TINHST(int32_t& t, int32_t& e, int32_t& node, TinNeighborRoutine n) {
  TinState* s = CurrentTin();
  int32_t T = t, E = e;
  // A turn around one node never passes more triangles than the TIN has.
  for (int64_t i = 0; T != 0 && i <= s->triangleCount; ++i) {
    t = std::abs(T);
    e = nextEdge(E);
    n(t, e, T, E);
  }
  node = nodeAt(t, e);
}

void TINHUL(std::span<double> points, int32_t& count) {
  TinState* s = CurrentTin();
  count = 0;
  const double* x = s->extent;
  int32_t t, e;
  if (!startEdge(s, x[0] - 3000 * (x[2] - x[0]), x[1] - 3000 * (x[3] - x[1]), t, e)) return;
  const std::size_t capacity = points.size() / 2;
  bool fits = true;
  walkRing(s, t, e, TIN_NeighborCB, [&](int32_t b) {
    if (static_cast<std::size_t>(count) >= capacity) {
      fits = false;
      return false;
    }
    ReadTinPoint(points[2 * count], points[2 * count + 1], b);
    ++count;
    return true;
  });
  if (!fits) {
    mesrtnC("TINHUL");
    mesintC(static_cast<int32_t>(capacity));
    nonftlC("The hull of the Tin has more than %1% points.");
  }
  s->hullNodeCount = count;
}

void TINBND() {
  TinState* s = CurrentTin();
  int32_t set = 0;
  BITCRE(set);
  BITCLR(set);
  const int32_t T = s->triangleCount;
  int32_t n = 0;
  int32_t t, e;
  if (startEdge(s, -1e38, -1e38, t, e)) {
    walkRing(s, t, e, TIN_NeighborCB, [&](int32_t b) {
      BITSET(set, b);
      ++n;
      WriteTinHull(b, n);
      return true;
    });
  }
  s->hullNodeCount = n;
  int32_t separator = -1;
  for (int32_t i = 1; i <= T; ++i) {
    if (MaskedTin(i)) continue;
    for (int32_t k = 1; k <= 3; ++k) {
      int32_t tn = 0, en = 0;
      TIN_DataNeighborCB(i, k, tn, en);
      if (tn != 0) continue;
      int32_t a = nodeAt(i, k), b = nodeAt(i, prevEdge(k));
      if (BITGET(set, a) && BITGET(set, b)) continue;
      ++n;
      WriteTinHull(separator, n);
      separator = 0;
      walkRing(s, i, k, TIN_DataNeighborCB, [&](int32_t v) {
        BITSET(set, v);
        ++n;
        WriteTinHull(v, n);
        return true;
      });
      break;
    }
  }
  s->boundaryRecordCount = n;
  BITCLS(set);
}
