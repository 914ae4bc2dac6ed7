// The battery: a grid of cell cursors over 1.1 times the TIN's extent, each kept near its
// cell, so that a search starts close to its target. Eight outer cells take the points
// beyond the grid.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/messages.h"

namespace {
// A grid of more cells than this is refused as if memory were exhausted: every cell owns a
// record, and a battery size from a user must not take the machine's memory.
constexpr int64_t kMaxCells = int64_t{1} << 22;
// Walkers taken before one is reused (more only while all of them are pinned); a record can
// name up to 255.
constexpr int32_t kWalkers = 16;
constexpr int32_t kMaxWalkers = 255;
constexpr double kTolerance = 1e-8;

int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// A column or row number from 0 to n - 1 (a point on the far border belongs to the last one;
// a value that is not a number to the first).
int32_t cellIndex(double v, int32_t n) {
  if (!(v >= 0)) return 0;
  return v < n - 1 ? static_cast<int32_t>(v) : n - 1;
}

int32_t cellCount(const TinBattery* b) { return b->rows * b->columns + 8; }
}  // namespace

// Everything of a cell's cursor that is neither constant nor follows from the rest, in two
// cache lines: the state the next walk starts from and what a walk leaves that the next one
// does not set again. Small edge, node and kind numbers fit a byte. The determinant follows
// from the points as the load computed it, and the target weights are the position's after
// every walk that ends inside the TIN; where either is not so it is kept beside
// (TinCellExtras), as are hooks, start and tolerances other than a new cursor's.
struct alignas(64) TinCellRecord {
  TinPoint vertex1, vertex2, vertex3;
  double posWeight1, posWeight3, posWeight2;
  uint64_t stamp;
  int32_t triangle, nextTriangle;
  int32_t node1, node2, node3;
  float z1, z2, z3;
  float zAtTarget;
  int8_t vertexHit, positionEdge, onEdge, hullEdge, neighbourKind;
  uint8_t refresh, masked, outside, loaded, noDataVertex;
  uint8_t flags;
  uint8_t walker;  // 1 + the index of the walker that holds the cell's state, 0 for none
};
static_assert(sizeof(TinCellRecord) == 128, "two cache lines");

// Beside each record of a battery whose cells are larger than its triangles, where most
// searches step to another triangle: the edge references of the record's triangle (kRefs) and
// the node records of its neighbours (kNeighbours), both as read at the record's stamp (the
// walk's own caches), so that a step waits for one record at most. Finer batteries do without
// (their searches seldom step) and keep the memory.
struct TinCellHints {
  int32_t refs[3];
  int32_t neighbours[3][3];
};

// Not kept for a cell: the target and the previous triangle, which a walk sets before it
// reads them (a cursor looked at without a search shows those of a new cursor), except for a
// cell with hooks, which may read them.
struct TinCellExtras {
  struct Fields {
    TinCursorHook beforeHook, afterHook;
    TinStepHook stepHook;
    TinPoint start;
    double tolerance1, tolerance3, tolerance2;
    TinPoint target;
    int32_t previousTriangle;
  };
  struct Weights {
    double weight1, weight3, weight2;
  };
  std::unordered_map<int32_t, Fields> byCell;
  std::unordered_map<int32_t, Weights> weights;
  std::unordered_map<int32_t, double> determinants;
};

namespace {
constexpr uint8_t kExtras = 1, kWeights = 2, kDeterminant = 4, kNeverLoaded = 8, kRefs = 16,
                  kNeighbours = 32;

// Room for n records of `size` bytes (tinHugeBlock).
void* cellBlock(int32_t n, std::size_t size) {
  return tinHugeBlock(static_cast<std::size_t>(n) * size);
}

// The record of a new cursor (tinInitCursor).
void initRecord(TinCellRecord* r) {
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  r->triangle = -9;
  r->nextTriangle = 1;
  r->posWeight1 = r->posWeight2 = r->posWeight3 = 1.0 / 3.0;
  r->flags = kNeverLoaded | kWeights;  // determinant 0, target weights 0
}

// A record's cursor marked for reloading, as tinMarkCursor marks a cursor.
void markRecord(TinCellRecord* r) {
  r->refresh = 1;
  r->stamp = 0;
}

bool sameBits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Cell i's box: its cell once the battery is seeded, else everything.
void cellBox(const TinBattery* b, int32_t i, double box[4]) {
  if (b->boxed && i < b->rows * b->columns) {
    int32_t col = i / b->rows, row = i % b->rows;
    box[0] = b->x0 + col / b->scaleX;
    box[1] = b->y0 + row / b->scaleY;
    box[2] = b->x0 + (col + 1) / b->scaleX;
    box[3] = b->y0 + (row + 1) / b->scaleY;
  } else {
    box[0] = box[1] = -1e38;
    box[2] = box[3] = 1e38;
  }
}

TinCellExtras& extrasOf(TinBattery* b) {
  if (!b->extras) b->extras = new TinCellExtras;
  return *b->extras;
}

// The walker's state back into its cell's record; the walker is free afterwards.
void writeBack(TinBattery* b, TinCursor* c) {
  const int32_t i = c->cell;
  TinCellRecord* r = b->records + i;
  const uint8_t was = r->flags;
  uint8_t flags = 0;
  r->vertex1 = c->vertex1, r->vertex2 = c->vertex2, r->vertex3 = c->vertex3;
  r->posWeight1 = c->posWeight1, r->posWeight3 = c->posWeight3, r->posWeight2 = c->posWeight2;
  r->stamp = c->stamp;
  r->triangle = c->triangle, r->nextTriangle = c->nextTriangle;
  r->node1 = c->node1, r->node2 = c->node2, r->node3 = c->node3;
  r->z1 = c->z1, r->z2 = c->z2, r->z3 = c->z3;
  r->zAtTarget = c->zAtTarget;
  r->vertexHit = static_cast<int8_t>(c->vertexHit);
  r->positionEdge = static_cast<int8_t>(c->positionEdge);
  r->onEdge = static_cast<int8_t>(c->onEdge);
  r->hullEdge = static_cast<int8_t>(c->hullEdge);
  r->neighbourKind = static_cast<int8_t>(c->neighbourKind);
  r->refresh = c->refresh, r->masked = c->masked, r->outside = c->outside;
  r->loaded = c->loaded, r->noDataVertex = c->noDataVertex;
  const double det = tinDeterminant(c->vertex1, c->vertex2, c->vertex3);
  if (!sameBits(&det, &c->determinant, 1)) {
    const double zero = 0;
    if (sameBits(&c->determinant, &zero, 1)) {
      flags |= kNeverLoaded;
    } else {  // a degenerate triangle: the walk took 1
      extrasOf(b).determinants[i] = c->determinant;
      flags |= kDeterminant;
    }
  }
  if (!(flags & kDeterminant) && (was & kDeterminant)) b->extras->determinants.erase(i);
  const double w[3] = {c->weight1, c->weight3, c->weight2};
  const double q[3] = {c->posWeight1, c->posWeight3, c->posWeight2};
  if (!sameBits(w, q, 3)) {
    extrasOf(b).weights[i] = {w[0], w[1], w[2]};
    flags |= kWeights;
  } else if (was & kWeights && b->extras) {
    b->extras->weights.erase(i);
  }
  const double start[2] = {c->start.x, c->start.y}, none[2] = {0, 0};
  const bool extra = c->beforeHook || c->stepHook || c->afterHook || !sameBits(start, none, 2) ||
                     c->tolerance1 != kTolerance || c->tolerance3 != kTolerance ||
                     c->tolerance2 != kTolerance;
  if (extra) {
    extrasOf(b).byCell[i] = {c->beforeHook, c->afterHook, c->stepHook, c->start,
                             c->tolerance1, c->tolerance3, c->tolerance2, c->target,
                             c->previousTriangle};
    flags |= kExtras;
  } else if (was & kExtras) {
    b->extras->byCell.erase(i);
  }
  if (TinCellHints* h = b->hints ? b->hints + i : nullptr) {
    if (c->refsTriangle == c->triangle && c->refsStamp == c->stamp && c->triangle > 0) {
      h->refs[0] = c->refs[0], h->refs[1] = c->refs[1], h->refs[2] = c->refs[2];
      flags |= kRefs;
    }
    if (c->nbrTriangle == c->triangle && c->nbrStamp == c->stamp && c->triangle > 0) {
      std::memcpy(h->neighbours, c->nbrNodes, sizeof h->neighbours);
      flags |= kNeighbours;
    }
  }
  r->flags = flags;
  r->walker = 0;
  c->cell = -1;
}

// Fills the walker from cell i's record as that cell's cursor stood.
void restore(TinBattery* b, int32_t i, TinCursor* c, TinState* s) {
  const TinCellRecord* r = b->records + i;
  const uint8_t flags = r->flags;
  c->tin = s;
  cellBox(b, i, c->box);
  c->vertex1 = r->vertex1, c->vertex2 = r->vertex2, c->vertex3 = r->vertex3;
  const TinPoint &a = r->vertex1, &v2 = r->vertex2, &d = r->vertex3;
  double det = 0;
  if (!(flags & kNeverLoaded)) {
    det = flags & kDeterminant ? b->extras->determinants[i] : tinDeterminant(a, v2, d);
    c->edge12 = {(a.x - v2.x) / det, (a.y - v2.y) / det};  // as the load made them
    c->edge23 = {(v2.x - d.x) / det, (v2.y - d.y) / det};
    c->edge31 = {(d.x - a.x) / det, (d.y - a.y) / det};
  } else {
    c->edge12 = c->edge23 = c->edge31 = {0, 0};
  }
  c->determinant = det;
  c->posWeight1 = r->posWeight1, c->posWeight3 = r->posWeight3, c->posWeight2 = r->posWeight2;
  if (flags & kWeights) {
    TinCellExtras::Weights w{0, 0, 0};
    if (b->extras)
      if (auto it = b->extras->weights.find(i); it != b->extras->weights.end()) w = it->second;
    c->weight1 = w.weight1, c->weight3 = w.weight3, c->weight2 = w.weight2;
  } else {
    c->weight1 = r->posWeight1, c->weight3 = r->posWeight3, c->weight2 = r->posWeight2;
  }
  if (flags & kExtras) {
    const TinCellExtras::Fields& e = b->extras->byCell[i];
    c->beforeHook = e.beforeHook, c->stepHook = e.stepHook, c->afterHook = e.afterHook;
    c->start = e.start;
    c->tolerance1 = e.tolerance1, c->tolerance3 = e.tolerance3, c->tolerance2 = e.tolerance2;
    c->target = e.target;
    c->previousTriangle = e.previousTriangle;
  } else {
    c->beforeHook = nullptr, c->stepHook = nullptr, c->afterHook = nullptr;
    c->start = {0, 0};
    c->tolerance1 = c->tolerance3 = c->tolerance2 = kTolerance;
    c->target = {0, 0};
    c->previousTriangle = 0;
  }
  c->z1 = r->z1, c->z2 = r->z2, c->z3 = r->z3;
  c->zAtTarget = r->zAtTarget;
  c->stamp = r->stamp;
  if (flags & kRefs) {
    const TinCellHints* h = b->hints + i;
    c->refs[0] = h->refs[0], c->refs[1] = h->refs[1], c->refs[2] = h->refs[2];
    c->refsTriangle = r->triangle;
    c->refsStamp = r->stamp;
  } else {
    c->refsTriangle = 0;
  }
  if (flags & kNeighbours) {
    std::memcpy(c->nbrNodes, b->hints[i].neighbours, sizeof c->nbrNodes);
    c->nbrTriangle = r->triangle;
    c->nbrStamp = r->stamp;
  } else {
    c->nbrTriangle = 0;
  }
  c->triangle = r->triangle, c->nextTriangle = r->nextTriangle;
  c->node1 = r->node1, c->node2 = r->node2, c->node3 = r->node3;
  c->hullEdge = r->hullEdge, c->vertexHit = r->vertexHit, c->onEdge = r->onEdge;
  c->positionEdge = r->positionEdge, c->neighbourKind = r->neighbourKind;
  c->refresh = r->refresh, c->masked = r->masked, c->outside = r->outside;
  c->loaded = r->loaded, c->noDataVertex = r->noDataVertex;
  c->cell = i;
}

// A new walker added to the pool below the given count; null when there is no room or memory.
TinCursor* addWalker(TinBattery* b, TinState* s, uint8_t* index, int32_t below) {
  if (b->walkerCount >= below) return nullptr;
  TinCursor* c = TIN_NewCursor(s);
  if (c) {
    b->walkers[b->walkerCount] = c;
    *index = static_cast<uint8_t>(++b->walkerCount);
  }
  return c;
}
// A walker for another cell: the next one round the pool that is neither pinned nor kept (its
// cell's state goes back to the record), or a new one.
TinCursor* freeWalker(TinBattery* b, TinState* s, uint8_t* index) {
  if (TinCursor* c = addWalker(b, s, index, kWalkers)) return c;
  for (int32_t tries = 0; tries < b->walkerCount; ++tries) {
    int32_t k = b->hand;
    b->hand = (k + 1) % b->walkerCount;
    TinCursor* c = b->walkers[k];
    if (c->pins > 0 || c == b->kept) continue;
    if (c->cell >= 0) writeBack(b, c);
    *index = static_cast<uint8_t>(k + 1);
    return c;
  }
  if (TinCursor* c = addWalker(b, s, index, kMaxWalkers)) return c;
  // Every walker is held: the next one round is taken from its holder.
  int32_t k = b->hand;
  b->hand = (k + 1) % b->walkerCount;
  TinCursor* c = b->walkers[k];
  if (c == b->kept) b->kept = nullptr;
  if (c->cell >= 0) writeBack(b, c);
  *index = static_cast<uint8_t>(k + 1);
  return c;
}

// Asks for what a step from the cell's triangle reads: the points of its nodes (two of them
// again), and in a run of searches (nothing changed since the cell's walk) the neighbours'
// far points and z, or their node records.
void prefetchAround(TinState* s, const TinCellRecord* r, const TinCellHints* h) {
  for (int32_t n : {r->node1, r->node2, r->node3}) tinPrefetch(s->nodeChannel, n);
  if (!(r->flags & kRefs) || r->stamp != s->walkStamp) return;
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t t = tinDecodeRef(h->refs[k]).triangle;
    if (t <= 0) continue;
    if (!(r->flags & kNeighbours)) {
      tinPrefetch(s->triangleNodeChannel, t);
      continue;
    }
    for (int32_t n : h->neighbours[k])
      if (n != r->node1 && n != r->node2 && n != r->node3) {
        tinPrefetch(s->nodeChannel, n);
        tinPrefetch(s->zChannel, n);
      }
  }
}

// The walker that holds cell i's state, filled from the record when none does.
TinCursor* bindCell(TinBattery* b, int32_t i, TinState* s) {
  TinCellRecord* r = b->records + i;
  if (const int32_t k = i - b->rows * b->columns; k >= 0) b->outerBound |= static_cast<uint8_t>(1u << k);
  if (r->walker) return b->walkers[r->walker - 1];
  uint8_t index = 0;
  TinCursor* c = freeWalker(b, s, &index);
  if (r->triangle > 0) prefetchAround(s, r, b->hints ? b->hints + i : nullptr);
  restore(b, i, c, s);
  r->walker = index;
  return c;
}

// Every walker's state back into its record.
void unbindAll(TinBattery* b) {
  for (int32_t k = 0; k < b->walkerCount; ++k)
    if (b->walkers[k]->cell >= 0) writeBack(b, b->walkers[k]);
}

bool onAorB(const TinCursor* c, int32_t a, int32_t b) {
  return c && (c->triangle == a || c->triangle == b);
}

// Marks cell i's cursor when it stands on a or b.
void markOn(TinBattery* bat, int32_t i, int32_t a, int32_t b) {
  TinCellRecord* r = bat->records + i;
  if (r->walker) {
    if (TinCursor* c = bat->walkers[r->walker - 1]; onAorB(c, a, b)) tinMarkCursor(c);
  } else if (r->triangle == a || r->triangle == b) {
    markRecord(r);
  }
}

// markOn for the outer cells. One never bound still holds a new cursor's record, on no
// triangle (-9), and is passed over.
void markOuter(TinBattery* bat, int32_t a, int32_t b) {
  const uint32_t bound = a < 0 || b < 0 ? 0xFFu : bat->outerBound;
  if (bound == 0) return;
  for (int32_t i = 0; i < 8; ++i)
    if (bound & (1u << i)) markOn(bat, bat->outerCells[i], a, b);
}
}  // namespace

namespace {
// The jump bucket of a point inside the battery's box, or none.
int32_t* jumpSlot(TinBattery* b, TinPoint p) {
  if (!b->jumps) return nullptr;
  const double dx = (p.x - b->x0) * b->scaleX, dy = (p.y - b->y0) * b->scaleY;
  if (!(dx >= 0 && dx <= b->columns && dy >= 0 && dy <= b->rows)) return nullptr;
  const int32_t jc = cellIndex(std::floor(dx * b->split), b->columns * b->split);
  const int32_t jr = cellIndex(std::floor(dy * b->split), b->rows * b->split);
  return b->jumps + static_cast<int64_t>(jc) * b->rows * b->split + jr;
}
}  // namespace

namespace {
// The bucket of the jumps at p and its near start (none without either).
int32_t* startSlot(TinBattery* b, const int32_t* jump) {
  return jump && b->starts ? b->starts + (jump - b->jumps) : nullptr;
}

void prefetchTriangle(TinState* s, int32_t t) {
  if (tinGeometryActive(s)) tinPrefetchGeometry(s, t);
  else tinPrefetch(s->triangleNodeChannel, t);
  tinPrefetch(s->triangleEdgeChannel, t);
}

// The probe's walk ends after this many steps: from a start near the point a walk in a sound
// TIN takes a few, and a damaged one is left to the cell's walk, which reports it.
constexpr int32_t kProbeSteps = 64;
thread_local int32_t probeStepsLeft = 0;
int32_t probeStep(TinCursor*, int32_t* status, double, double, double, int32_t, int32_t) {
  if (*status != 0 && --probeStepsLeft < 0) *status = 0;
  return 0;
}

// The triangle that p lies well inside of, found by the probe's walk from triangle `from`;
// 0 when the walk ends on or near an edge or a node, outside the hull, or in a triangle too
// thin to tell. A walk ends where the weights it works out are all at least 0, which the
// rounded weights of a point this far inside a triangle of a sound TIN are in no other
// triangle: any walk to p, from anywhere, ends in the one found, with the same weights.
int32_t probeInside(TinBattery* b, TinState* s, int32_t from, TinPoint p) {
  // A start is only worth a walk while it stays near its bucket: a triangle number moves with
  // the splits and flips of its triangle, and one that lay in a large triangle long ago may
  // now stand anywhere along a run of insertions.
  int32_t n[3];
  TinPoint v[3];
  if (tinGetTriangleGeometry(s, from, n, v) != 0) return 0;
  const double width = 1 / (b->scaleX * b->split), height = 1 / (b->scaleY * b->split);
  if (!(std::fabs((v[0].x + v[1].x + v[2].x) / 3 - p.x) <= 3 * width &&
        std::fabs((v[0].y + v[1].y + v[2].y) / 3 - p.y) <= 3 * height))
    return 0;
  if (!b->probe && !(b->probe = TIN_NewCursor(s))) return 0;
  TinCursor* c = b->probe;
  tinInitCursor(c, s);
  c->nextTriangle = from;
  c->stepHook = probeStep;
  probeStepsLeft = kProbeSteps;
  // A walk of its own: the next walk of a cell is to see the state as the last one left it.
  const uint64_t walkStamp = s->walkStamp;
  TIN_MoveCursor(c, p);
  s->walkStamp = walkStamp;
  if (c->triangle <= 0 || c->nextTriangle != 0 || c->hullEdge || c->onEdge || c->vertexHit) return 0;
  constexpr double kInside = 1e-6, kApart = 1e-9;
  const double w[3] = {c->weight1, c->weight2, c->weight3};
  const TinPoint* corner[3] = {&c->vertex1, &c->vertex2, &c->vertex3};
  const double scale = std::fabs(p.x) + std::fabs(p.y) + 1;
  for (int32_t k = 0; k < 3; ++k) {
    // Weight k vanishes on the side between the other two nodes; p's distance from that side.
    const TinPoint &a = *corner[(k + 1) % 3], &d = *corner[(k + 2) % 3];
    const double side = std::hypot(a.x - d.x, a.y - d.y);
    if (!(w[k] > kInside) || !(w[k] * c->determinant > kApart * scale * side)) return 0;
  }
  return c->triangle;
}
}  // namespace

namespace {
// Each bucket's near start: the last triangle found in the old battery's bucket at its centre.
void carryStarts(TinBattery* b, TinBattery* old) {
  const int32_t columns = b->columns * b->split, rows = b->rows * b->split;
  for (int32_t jc = 0; jc < columns; ++jc)
    for (int32_t jr = 0; jr < rows; ++jr) {
      const TinPoint centre{b->x0 + (jc + 0.5) / (b->scaleX * b->split),
                            b->y0 + (jr + 0.5) / (b->scaleY * b->split)};
      const int32_t* from = jumpSlot(old, centre);
      const int32_t* start = startSlot(old, from);
      b->starts[static_cast<int64_t>(jc) * rows + jr] = start ? *start : from ? *from : 0;
    }
}
}  // namespace

TinCursor* TIN_LocateBattery(TinState* s, const TinPoint* p) {
  TinBattery* b = s->battery;
  int32_t* jump = jumpSlot(b, *p);
  int32_t* start = startSlot(b, jump);
  const bool jumped = jump && *jump > 0 && *jump <= s->triangleCount;
  const bool near = !jumped && start && *start > 0 && *start <= s->triangleCount;
  if (jumped) prefetchTriangle(s, *jump);
  else if (near) prefetchTriangle(s, *start);
  const int32_t i = TIN_BatteryCellNumber(b, *p);
  const TinCellRecord* r = b->records + i;
  __builtin_prefetch(r);
  __builtin_prefetch(reinterpret_cast<const char*>(r) + 64);
  if (const TinCellHints* h = b->hints) {
    __builtin_prefetch(h + i);
    __builtin_prefetch(reinterpret_cast<const char*>(h + i + 1) - 1);  // one may span two lines
  }
  TinCursor* c = bindCell(b, i, s);
  // The cell's cursor stands where the cell's last search ended, anywhere in the cell; the
  // bucket's triangle is next to the point, and is read afresh. Without one, a near start
  // found where the point lies well inside a triangle stands in for it: the cell's walk from
  // there is a single step into the triangle the walk from the cell's cursor would end in.
  // Elsewhere the cell's cursor walks as it stands, and the point is placed as it always was.
  const bool hooked = c->beforeHook || c->stepHook || c->afterHook;
  const int32_t inside = near && !hooked ? probeInside(b, s, *start, *p) : 0;
  if (jumped || inside) {
    c->nextTriangle = jumped ? *jump : inside;
    c->posWeight1 = c->posWeight2 = c->posWeight3 = 1.0 / 3.0;
    c->positionEdge = 0;
    c->vertexHit = 0;
  }
  TIN_MoveCursor(c, *p);
  if (jump && c->triangle > 0) *jump = c->triangle;
  if (start && c->triangle > 0) *start = c->triangle;
  return c;
}

int32_t TIN_FreeBattery(TinBattery* b) {
  if (!b) return 0;
  for (int32_t k = 0; k < b->walkerCount; ++k) TIN_FreeCursor(b->walkers[k]);
  GV_Free(b->walkers);
  std::free(b->records);
  std::free(b->hints);
  std::free(b->jumps);
  std::free(b->starts);
  if (b->probe) TIN_FreeCursor(b->probe);
  delete b->extras;
  GV_Free(b);
  return 0;
}

int32_t TIN_CreateBattery(TinState* s) {
  double dx = s->extent[2] - s->extent[0], dy = s->extent[3] - s->extent[1];
  if (!(dx > 0) || !(dy > 0)) {
    if (s->triangleCount < 1) return 0;
    mesrtnC("TIN_CreateBattery");
    nonftlC("Invalid Tin-Box");
    return -2;
  }
  // The battery replaced hands its starts on to this one.
  TinBattery* old = s->battery;
  struct FreeOld {
    TinBattery* b;
    ~FreeOld() { TIN_FreeBattery(b); }
  } freeOld{old};
  s->battery = nullptr;
  s->locate = TIN_LocateWalk;
  int32_t n = s->batterySize;
  if (n < 1) n = s->batterySize = 9;
  int32_t rows, columns;
  if (dy <= dx) {
    columns = static_cast<int32_t>(std::min<int64_t>(roundHalfUp(std::sqrt(n * dx / dy)), n));
    rows = roundHalfUp(static_cast<double>(n) / columns);
  } else {
    rows = static_cast<int32_t>(std::min<int64_t>(roundHalfUp(std::sqrt(n * dy / dx)), n));
    columns = roundHalfUp(static_cast<double>(n) / rows);
  }
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  auto* b = static_cast<TinBattery*>(GV_Calloc(1, sizeof(TinBattery)));
  if (!b) return 0;
  if (static_cast<int64_t>(rows) * columns > kMaxCells) {
    GV_Free(b);
    return -3;
  }
  b->tin = s;
  b->rows = rows;
  b->columns = columns;
  b->walkers = static_cast<TinCursor**>(GV_Calloc(kMaxWalkers, sizeof(TinCursor*)));
  b->records = static_cast<TinCellRecord*>(cellBlock(cellCount(b), sizeof(TinCellRecord)));
  if (cellCount(b) < s->nodeCount)
    b->hints = static_cast<TinCellHints*>(cellBlock(cellCount(b), sizeof(TinCellHints)));
  if (!b->walkers || !b->records || (cellCount(b) < s->nodeCount && !b->hints)) {
    TIN_FreeBattery(b);
    return -3;
  }
  // The first walker comes with the battery, so that a search always finds one.
  if (!(b->walkers[0] = TIN_NewCursor(s))) {
    TIN_FreeBattery(b);
    return -3;
  }
  b->walkerCount = 1;
  for (int32_t i = 0; i < cellCount(b); ++i) initRecord(b->records + i);
  b->width = 1.1 * dx;
  b->height = 1.1 * dy;
  b->x0 = s->extent[0] - 0.05 * b->width;
  b->y0 = s->extent[1] - 0.05 * b->height;
  b->scaleX = columns / b->width;
  b->scaleY = rows / b->height;
  for (int32_t i = 0; i < 8; ++i) b->outerCells[i] = rows * columns + i;
  // About two nodes a bucket; a failed allocation only leaves the jumps out.
  const double perCell = static_cast<double>(s->nodeCount) / (static_cast<double>(rows) * columns);
  const int32_t split = static_cast<int32_t>(std::min(8.0, std::floor(std::sqrt(perCell / 2))));
  if (split >= 2) {
    const std::size_t buckets = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) *
                                static_cast<std::size_t>(split * split);
    b->jumps = static_cast<int32_t*>(std::calloc(buckets, sizeof(int32_t)));
    if (b->jumps) b->split = split;
    if (b->jumps && old && old->jumps)
      b->starts = static_cast<int32_t*>(std::malloc(buckets * sizeof(int32_t)));
    if (b->starts) carryStarts(b, old);
  }
  s->battery = b;
  s->locate = TIN_LocateBattery;
  return 0;
}

int32_t TIN_BatteryCellNumber(const TinBattery* b, TinPoint p) {
  double dx = p.x - b->x0, dy = p.y - b->y0;
  // Left, within, right and below, within, above; a coordinate that is not a number counts
  // as left or below.
  int32_t xc = dx >= 0 ? (dx <= b->width ? 1 : 2) : 0;
  int32_t yc = dy >= 0 ? (dy <= b->height ? 1 : 2) : 0;
  if (xc == 1 && yc == 1) {
    return cellIndex(std::floor(dx * b->scaleX), b->columns) * b->rows +
           cellIndex(std::floor(dy * b->scaleY), b->rows);
  }
  // Outer cells: left (below, within, above), within (below, above), right (below, within, above).
  static const int32_t outer[3][3] = {{0, 1, 2}, {3, -1, 4}, {5, 6, 7}};
  return b->outerCells[outer[xc][yc]];
}

TinCursor* TIN_BatteryCell(TinBattery* b, TinPoint p) {
  return TIN_BatteryCellAt(b, TIN_BatteryCellNumber(b, p));
}

TinCursor* TIN_BatteryCellAt(TinBattery* b, int32_t i) {
  return bindCell(b, i, b->tin);
}

void TIN_KeepCursor(TinState* s, TinCursor* c) {
  if (TinBattery* b = s->battery) b->kept = c && c->cell >= 0 ? c : nullptr;
}

int32_t TIN_SeedBattery(TinState* s) {
  TinBattery* b = s->battery;
  if (!b) return -1;
  TinCursor* centre = TIN_Locate(s, {b->x0 + b->width / 2, b->y0 + b->height / 2});
  int32_t seed = centre->triangle;
  unbindAll(b);
  b->boxed = 1;
  for (int32_t i = 0; i < b->rows * b->columns; ++i) b->records[i].refresh = 0;
  // Serpentine: up the first column, down the second, ...; each cell's walk starts from the
  // triangle the previous cell ended in.
  for (int32_t col = 0; col < b->columns; ++col)
    for (int32_t i = 0; i < b->rows; ++i) {
      int32_t row = col % 2 == 0 ? i : b->rows - 1 - i;
      TinPoint p{b->x0 + (col + 0.5) / b->scaleX, b->y0 + (row + 0.5) / b->scaleY};
      TinCursor* c = bindCell(b, col * b->rows + row, s);
      c->nextTriangle = seed;
      seed = TIN_Locate(s, p)->triangle;
    }
  b->seeded = 1;
  return 0;
}

namespace {
// The trace cursor, standing on a changed triangle, marked and walked again at once.
[[gnu::noinline]] void rewalkTrace(TinState* s, TinCursor* t) {
  tinMarkCursor(t);
  t->posWeight1 = t->posWeight2 = t->posWeight3 = 1.0 / 3.0;
  TinCursorHook before, after;
  TinStepHook step;
  TIN_TakeTraceHooks(s, &before, &step, &after);
  TIN_MoveCursor(t, t->target);
  TIN_SetTraceHooks(s, before, step, after);
}
// The locate cursor and the trace cursor on a or b; the trace cursor is walked again at once.
// In line: every flip calls it.
[[gnu::always_inline]] inline void invalidateWalkers(TinState* s, int32_t a, int32_t bt) {
  if (onAorB(s->locateCursor, a, bt)) tinMarkCursor(s->locateCursor);
  if (TinCursor* t = s->traceCursor; onAorB(t, a, bt)) rewalkTrace(s, t);
}
}  // namespace

int32_t TIN_InvalidateCursors(TinState* s, const double box[4], int32_t a, int32_t bt) {
  if (TinBattery* b = s->battery) {
    if (box[2] > b->x0 && box[3] > b->y0 && box[0] - b->x0 < b->width && box[1] - b->y0 < b->height) {
      auto range = [](double lo, double hi, double origin, double size, double scale, int32_t n,
                      int32_t& first, int32_t& last) {
        double f = lo <= origin ? 0 : std::floor((lo - origin) * scale);
        double l = hi - origin >= size ? n - 1 : std::floor((hi - origin) * scale);
        first = cellIndex(f, n);
        last = cellIndex(l, n);
      };
      int32_t c0, c1, r0, r1;
      range(box[0], box[2], b->x0, b->width, b->scaleX, b->columns, c0, c1);
      range(box[1], box[3], b->y0, b->height, b->scaleY, b->rows, r0, r1);
      for (int32_t col = c0; col <= c1; ++col)
        for (int32_t row = r0; row <= r1; ++row)
          markOn(b, col * b->rows + row, a, bt);
    }
    markOuter(b, a, bt);
  }
  invalidateWalkers(s, a, bt);
  return 0;
}

namespace {
// The columns (or rows) from first to last of the cells that can hold the whole span lo - hi:
// a cell from origin + k / scale to origin + (k + 1) / scale, widened by a margin far above
// the rounding of those sums. None (first > last) for a span wider than a cell.
[[gnu::always_inline]] inline void holdingCells(double lo, double hi, double origin, double scale,
                                                int32_t n, int32_t& first, int32_t& last) {
  first = 1, last = 0;
  double margin = 1e-9 + 1e-12 * (std::fabs(origin) + std::fabs(lo) + std::fabs(hi)) * scale;
  double f = (hi - origin) * scale - 1 - margin, l = (lo - origin) * scale + margin;
  // first = ceil(f) and last = floor(l), kept within 0 and n - 1; a value that is not a number
  // gives none.
  if (!(f <= l) || !(l >= 0) || !(f <= n - 1)) return;
  if (f < 0) f = 0;
  if (l > n - 1) l = n - 1;
  first = static_cast<int32_t>(f);
  if (first < f) ++first;
  last = static_cast<int32_t>(l);
}

// The inner cells whose cursor may stand on t without being marked for refresh already: a
// cell cursor keeps its mark clear only while its triangle's corners lie inside its cell.
[[gnu::always_inline]] inline void markHolding(TinBattery* b, const double box[4], int32_t t) {
  int32_t c0, c1, r0, r1;
  holdingCells(box[0], box[2], b->x0, b->scaleX, b->columns, c0, c1);
  if (c0 > c1) return;  // no column holds the span: the rows need not be worked out
  holdingCells(box[1], box[3], b->y0, b->scaleY, b->rows, r0, r1);
  for (int32_t col = c0; col <= c1; ++col)
    for (int32_t row = r0; row <= r1; ++row) markOn(b, col * b->rows + row, t, t);
}
}  // namespace

int32_t tinInvalidateTriangles(TinState* s, const double boxA[4], int32_t a, const double boxB[4],
                               int32_t b) {
  TinBattery* bat = s->battery;
  if (!bat || !bat->seeded) {
    double box[4] = {boxA[0], boxA[1], boxA[2], boxA[3]};
    if (b) {
      box[0] = std::min(box[0], boxB[0]), box[1] = std::min(box[1], boxB[1]);
      box[2] = std::max(box[2], boxB[2]), box[3] = std::max(box[3], boxB[3]);
    }
    return TIN_InvalidateCursors(s, box, a, b);
  }
  markHolding(bat, boxA, a);
  if (b) markHolding(bat, boxB, b);
  markOuter(bat, a, b);
  invalidateWalkers(s, a, b);
  return 0;
}

int32_t TIN_InvalidateAllCursors(TinState* s) {
  if (TinBattery* b = s->battery) {
    for (int32_t i = 0; i < cellCount(b); ++i) markRecord(b->records + i);
    for (int32_t k = 0; k < b->walkerCount; ++k)
      if (b->walkers[k]->cell >= 0) tinMarkCursor(b->walkers[k]);
  }
  if (s->locateCursor) tinMarkCursor(s->locateCursor);
  if (s->traceCursor) tinMarkCursor(s->traceCursor);
  return 0;
}
