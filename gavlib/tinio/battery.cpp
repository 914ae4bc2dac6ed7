// The battery: a grid of cell cursors over 1.1 times the TIN's extent, each kept near its
// cell, so that a search starts close to its target. Eight outer cells take the points
// beyond the grid.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/messages.h"

namespace {
// A grid of more cells than this is refused as if memory were exhausted: every cell owns a
// cursor, and a battery size from a user must not take the machine's memory.
constexpr int64_t kMaxCells = int64_t{1} << 22;

int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// A column or row number from 0 to n - 1 (a point on the far border belongs to the last one;
// a value that is not a number to the first).
int32_t cellIndex(double v, int32_t n) {
  if (!(v >= 0)) return 0;
  return v < n - 1 ? static_cast<int32_t>(v) : n - 1;
}

int32_t cellCount(const TinBattery* b) { return b->rows * b->columns + 8; }

// Room for n cursors in one block. A large block asks for transparent huge pages before it is
// touched: a search reads the cell cursors all over, and with small pages much of its time
// goes to address translation.
TinCursor* cursorBlock(int32_t n) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  std::size_t bytes = static_cast<std::size_t>(n) * sizeof(TinCursor);
  if (bytes < 4 * kHuge) return static_cast<TinCursor*>(std::malloc(bytes));
  bytes = (bytes + kHuge - 1) / kHuge * kHuge;
  void* p = std::aligned_alloc(kHuge, bytes);
  if (p) madvise(p, bytes, MADV_HUGEPAGE);
  return static_cast<TinCursor*>(p);
}

// Cell i's cursor, found in the block without reading the pointer table (one memory access
// less for a search).
TinCursor* cellAt(const TinBattery* b, int32_t i) { return b->block ? b->block + i : b->cells[i]; }

bool onAorB(const TinCursor* c, int32_t a, int32_t b) {
  return c && (c->triangle == a || c->triangle == b);
}
}  // namespace

TinCursor* TIN_LocateBattery(TinState* s, const TinPoint* p) {
  TinCursor* c = TIN_BatteryCell(s->battery, *p);
  TIN_MoveCursor(c, *p);
  return c;
}

int32_t TIN_FreeBattery(TinBattery* b) {
  if (!b) return 0;
  if (b->block) std::free(b->block);
  else if (b->cells)
    for (int32_t i = 0; i < cellCount(b); ++i) TIN_FreeCursor(b->cells[i]);
  GV_Free(b->cells);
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
  TIN_FreeBattery(s->battery);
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
  b->rows = rows;
  b->columns = columns;
  b->cells = static_cast<TinCursor**>(GV_Calloc(static_cast<std::size_t>(cellCount(b)), sizeof(TinCursor*)));
  if (!b->cells) {
    GV_Free(b);
    return -3;
  }
  if (!(b->block = cursorBlock(cellCount(b)))) {
    TIN_FreeBattery(b);
    return -3;
  }
  for (int32_t i = 0; i < cellCount(b); ++i) {
    b->cells[i] = b->block + i;
    tinInitCursor(b->cells[i], s);
  }
  b->width = 1.1 * dx;
  b->height = 1.1 * dy;
  b->x0 = s->extent[0] - 0.05 * b->width;
  b->y0 = s->extent[1] - 0.05 * b->height;
  b->scaleX = columns / b->width;
  b->scaleY = rows / b->height;
  for (int32_t i = 0; i < 8; ++i) b->outerCells[i] = rows * columns + i;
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
  return cellAt(b, TIN_BatteryCellNumber(b, p));
}

int32_t TIN_SeedBattery(TinState* s) {
  TinBattery* b = s->battery;
  if (!b) return -1;
  TinCursor* centre = TIN_Locate(s, {b->x0 + b->width / 2, b->y0 + b->height / 2});
  int32_t seed = centre->triangle;
  for (int32_t col = 0; col < b->columns; ++col)
    for (int32_t row = 0; row < b->rows; ++row) {
      TinCursor* c = b->cells[col * b->rows + row];
      c->refresh = 0;
      c->box[0] = b->x0 + col / b->scaleX;
      c->box[1] = b->y0 + row / b->scaleY;
      c->box[2] = b->x0 + (col + 1) / b->scaleX;
      c->box[3] = b->y0 + (row + 1) / b->scaleY;
    }
  // Serpentine: up the first column, down the second, ...; each cell's walk starts from the
  // triangle the previous cell ended in.
  for (int32_t col = 0; col < b->columns; ++col)
    for (int32_t i = 0; i < b->rows; ++i) {
      int32_t row = col % 2 == 0 ? i : b->rows - 1 - i;
      TinPoint p{b->x0 + (col + 0.5) / b->scaleX, b->y0 + (row + 0.5) / b->scaleY};
      TinCursor* c = b->cells[col * b->rows + row];
      c->nextTriangle = seed;
      seed = TIN_Locate(s, p)->triangle;
    }
  b->seeded = 1;
  return 0;
}

namespace {
// The locate cursor and the trace cursor on a or b; the trace cursor is walked again at once.
void invalidateWalkers(TinState* s, int32_t a, int32_t bt) {
  if (onAorB(s->locateCursor, a, bt)) tinMarkCursor(s->locateCursor);
  if (TinCursor* t = s->traceCursor; onAorB(t, a, bt)) {
    tinMarkCursor(t);
    t->posWeight1 = t->posWeight2 = t->posWeight3 = 1.0 / 3.0;
    TinCursorHook before, after;
    TinStepHook step;
    TIN_TakeTraceHooks(s, &before, &step, &after);
    TIN_MoveCursor(t, t->target);
    TIN_SetTraceHooks(s, before, step, after);
  }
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
          if (TinCursor* c = cellAt(b, col * b->rows + row); onAorB(c, a, bt)) tinMarkCursor(c);
    }
    for (int32_t i = 0; i < 8; ++i)
      if (TinCursor* c = cellAt(b, b->outerCells[i]); onAorB(c, a, bt)) tinMarkCursor(c);
  }
  invalidateWalkers(s, a, bt);
  return 0;
}

namespace {
// The columns (or rows) from first to last of the cells that can hold the whole span lo - hi:
// a cell from origin + k / scale to origin + (k + 1) / scale, widened by a margin far above
// the rounding of those sums. None (first > last) for a span wider than a cell.
void holdingCells(double lo, double hi, double origin, double scale, int32_t n, int32_t& first,
                  int32_t& last) {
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

void markOn(TinCursor* c, int32_t a, int32_t b) {
  if (onAorB(c, a, b)) tinMarkCursor(c);
}

// The inner cells whose cursor may stand on t without being marked for refresh already: a
// cell cursor keeps its mark clear only while its triangle's corners lie inside its cell.
void markHolding(TinBattery* b, const double box[4], int32_t t) {
  int32_t c0, c1, r0, r1;
  holdingCells(box[0], box[2], b->x0, b->scaleX, b->columns, c0, c1);
  holdingCells(box[1], box[3], b->y0, b->scaleY, b->rows, r0, r1);
  for (int32_t col = c0; col <= c1; ++col)
    for (int32_t row = r0; row <= r1; ++row) markOn(cellAt(b, col * b->rows + row), t, t);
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
  for (int32_t i = 0; i < 8; ++i) markOn(cellAt(bat, bat->outerCells[i]), a, b);
  invalidateWalkers(s, a, b);
  return 0;
}

int32_t TIN_InvalidateAllCursors(TinState* s) {
  if (TinBattery* b = s->battery)
    for (int32_t i = 0; i < cellCount(b); ++i) tinMarkCursor(b->cells[i]);
  if (s->locateCursor) tinMarkCursor(s->locateCursor);
  if (s->traceCursor) tinMarkCursor(s->traceCursor);
  return 0;
}
