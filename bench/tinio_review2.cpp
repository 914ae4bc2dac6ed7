// Saved TINs of a third family of point sets, for comparing two builds of the TIN library file
// by file (bench/tincheck2.sh): concentric circles about one centre jittered by 1e-12, shuffled
// triangular and honeycomb lattices (the honeycomb's six corners of every cell lie on one
// circle), a parabola and its reflection, strips of aspect 1e5 (in a square and in a start
// rectangle as thin), clusters of exact duplicates 1e5 from the origin, random points in reverse
// Hilbert order and in chunks alternately in Hilbert order and as drawn, breaklines added between
// insertions (constrained and conforming), points on the midpoints of the TIN's own edges and on
// its nodes, masked triangles and no-data z values with a read transform (also for points far
// outside the start square, inserted into the data area or not), a saved TIN reopened for update
// and given breaklines, and up to 1,000,000 points of an anisotropic Gaussian mixture; with and
// without a battery, the battery re-made at odd node counts. Each line printed holds the node,
// triangle and flip counts and a digest of the triangle-changed calls in their order, so that
// two builds that write the same files but call back in another order differ too. For the sets
// in general position NAME.tri ("n x y" relative to node 1, "t a b c") is written for
// bench/tincheck_scipy.py.
//   tinio_review2 DIR [--large]      (--large adds the 1,000,000-point sets)
//   tinio_review2 --references       edge references decoded, at the ends of their ranges
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench/tinio_points.h"
#include "tinio_lists.h"

namespace {
using Points = std::vector<TinLinePoint>;
const double kPi = std::acos(-1.0);

Points shuffled(Points pts, uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (std::size_t i = pts.size(); i > 1; --i) std::swap(pts[i - 1], pts[rng() % i]);
  return pts;
}

// Circles of radius 7, 14, ... about (500, 500), each point moved by up to 1e-12 (a few units in
// the last place): nearly every quadruple of a circle is cocircular up to rounding.
Points jitteredCircles(int rings, int perRing, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> j(-1e-12, 1e-12);
  Points pts;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k < perRing; ++k) {
      const double a = 2 * kPi * (k + 0.5 * (r % 2)) / perRing, rad = 7.0 * r;
      pts.push_back({500 + rad * std::cos(a) + j(rng), 500 + rad * std::sin(a) + j(rng), float(r)});
    }
  return shuffled(pts, seed + 1);
}

// A triangular lattice (rows offset by half a step) or, with honeycomb, the corners of a
// honeycomb of hexagons: the lattice point of every third position left out.
Points lattice(int side, double step, bool honeycomb, uint64_t seed) {
  Points pts;
  const double h = step * std::sqrt(3.0) / 2;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      if (honeycomb && (i + 2 * (j % 3)) % 3 == 0) continue;
      pts.push_back({20 + i * step + (j % 2) * step / 2, 20 + j * h, float((i * 7 + j) % 13)});
    }
  return shuffled(pts, seed);
}

// y = 300 + (x - 500)^2 / 400 and its reflection in y = 500 (integers at integer x).
Points parabolas(uint64_t seed) {
  Points pts;
  for (int x = 100; x <= 900; ++x) {
    const double d = x - 500.0, y = 300 + d * d / 400;
    if (y > 999) continue;
    pts.push_back({double(x), y, 1});
    pts.push_back({double(x), 1000 - y, 2});
    pts.push_back({x + 0.37, 300 + (d + 0.37) * (d + 0.37) / 400, 3});  // off the integers
  }
  return shuffled(pts, seed);
}

// Random points in a strip 1000 long and 0.01 high.
Points strip(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1000.0), v(0.0, 0.01);
  Points pts(static_cast<std::size_t>(n));
  for (auto& p : pts) p = {u(rng), 500 + v(rng), static_cast<float>(u(rng))};
  return pts;
}

// Clusters of exact duplicates (each point given 2 to 6 times, with differing z) about points
// 1e5 + (0 .. 1000), in a shuffled order.
Points duplicateClusters(int clusters, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1000.0), near(-0.5, 0.5);
  Points pts;
  for (int c = 0; c < clusters; ++c) {
    const double cx = 1e5 + u(rng), cy = 1e5 + u(rng);
    const int members = 1 + static_cast<int>(rng() % 9);
    for (int m = 0; m < members; ++m) {
      const double x = cx + near(rng), y = cy + near(rng);
      const int copies = 2 + static_cast<int>(rng() % 5);
      for (int k = 0; k < copies; ++k) pts.push_back({x, y, float(c + k)});
    }
  }
  return shuffled(pts, seed + 1);
}

// An anisotropic Gaussian mixture: components of unequal weight, each with its own spread and
// correlation, kept inside (0, 0) - (1000, 1000).
Points gaussMixture(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(100.0, 900.0), sd(0.2, 60.0), rho(-0.95, 0.95);
  struct Comp {
    double x, y, sx, sy, r;
  };
  std::vector<Comp> comp(23);
  std::vector<double> weight(comp.size());
  for (std::size_t k = 0; k < comp.size(); ++k) {
    comp[k] = {u(rng), u(rng), sd(rng), sd(rng), rho(rng)};
    weight[k] = 1.0 + static_cast<double>(k * k);
  }
  std::discrete_distribution<std::size_t> pick(weight.begin(), weight.end());
  std::normal_distribution<double> g(0.0, 1.0);
  Points pts;
  pts.reserve(static_cast<std::size_t>(n));
  while (static_cast<int64_t>(pts.size()) < n) {
    const Comp& c = comp[pick(rng)];
    const double a = g(rng), b = g(rng);
    const double x = c.x + c.sx * a, y = c.y + c.sy * (c.r * a + std::sqrt(1 - c.r * c.r) * b);
    if (x <= 0 || x >= 1000 || y <= 0 || y >= 1000) continue;
    pts.push_back({x, y, static_cast<float>(c.sx)});
  }
  return pts;
}

// Random points in chunks of 15,000 given alternately in Hilbert order and as drawn, so that the
// geometry rows of the TIN go from resting (spatial order) to kept and back several times.
Points alternatingOrder(int chunks, uint64_t seed) {
  Points pts;
  for (int k = 0; k < chunks; ++k) {
    Points chunk = tinbench::randomPoints(15000, seed + static_cast<uint64_t>(k));
    if (k % 2 == 0) tinbench::hilbertSort(chunk);
    pts.insert(pts.end(), chunk.begin(), chunk.end());
  }
  return pts;
}

// The order of the triangle-changed calls, as one number.
uint64_t changedDigest = 0;
int64_t changedCalls = 0;
int32_t noteChanged(TinState*, int32_t t) {
  changedDigest = (changedDigest ^ static_cast<uint32_t>(t)) * 1099511628211ull;
  ++changedCalls;
  return 0;
}
TinPoint sameAsStored(const TinPoint* p) { return *p; }
// Flips summed over the insertions (each insertion's restoring of the empty-circle property
// counts its own).
int64_t flipTotal = 0;
void addPoint(TinState* s, const TinLinePoint& p) {
  TIN_AddPoint(s, p);
  flipTotal += s->flipCount;
}

struct Start {
  double x0, y0, x1, y1;
  int32_t battery;
  bool calls = false;      // a triangle-changed call-back
  bool transform = false;  // a read transform (the records are then read through it)
  bool inData = false;     // opened to insert into the data area
};

TinState* startTin(const Start& st) {
  TinOption opt[4] = {{0, 0}, {1, st.inData ? 3 : 0}};
  int32_t count = 2;
  if (st.calls) opt[count++] = TinOption{19, 0, nullptr, nullptr, noteChanged};
  if (st.transform) opt[count++] = TinOption{18, 0, nullptr, sameAsStored, nullptr};
  TinState* s = TIN_OpenTin("review2square", opt, count);
  tinWriteStartSquare(s, st.x0, st.y0, st.x1, st.y1, {4, 3, 2, 1});
  if (st.battery > 0) {
    s->batterySize = st.battery;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
  }
  changedDigest = 1469598103934665603ull, changedCalls = 0, flipTotal = 0;
  return s;
}

// The battery made again, of nodes / 37 + 5 cells, whenever the node count first reaches one of
// the counts.
void remakeBattery(TinState* s, const std::vector<int32_t>& at, std::size_t& next) {
  if (next < at.size() && s->nodeCount >= at[next]) {
    s->batterySize = s->nodeCount / 37 + 5;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
    ++next;
  }
}
void insertAll(TinState* s, const Points& pts, const std::vector<int32_t>& remakeAt = {}) {
  std::size_t next = 0;
  for (const TinLinePoint& p : pts) {
    addPoint(s, p);
    remakeBattery(s, remakeAt, next);
  }
}

void save(TinState* s, const std::string& dir, const std::string& name, std::size_t points, bool list,
          const char* extra = "") {
  const std::string path = dir + "/" + name;
  const int32_t status = TIN_WriteTin(s, path.c_str(), nullptr, 0);
  std::printf("%-22s %8zu points: %8d nodes %8d triangles %9lld flips, calls %lld %016llx, saved (%d)%s\n",
              name.c_str(), points, s->nodeCount, s->triangleCount, static_cast<long long>(flipTotal),
              static_cast<long long>(changedCalls), static_cast<unsigned long long>(changedDigest),
              status, extra);
  std::fflush(stdout);
  if (list) writeTinList(s, path + ".tri");
}

void build(const std::string& dir, const std::string& name, const Points& pts, const Start& st,
           bool general, const std::vector<int32_t>& remakeAt = {}) {
  TinState* s = startTin(st);
  insertAll(s, pts, remakeAt);
  save(s, dir, name, pts.size(), general);
  TIN_CloseTin(s);
}

// Random points with breaklines between them: every 97th point a segment of random length and
// direction, hard and soft in turn, some through earlier segments' ends. Constrained (the lines
// stay edges) or conforming (constrained edges that must go are split).
void withLines(const std::string& dir, const std::string& name, int32_t constrained, int32_t battery,
               uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(5.0, 995.0), len(1.0, 300.0), ang(0.0, 2 * kPi);
  TinState* s = startTin({-1, -1, 1001, 1001, battery, true});
  s->constrained = constrained;
  const std::vector<int32_t> remakeAt{333, 4097, 9999};
  std::size_t next = 0;
  int32_t lines = 0, inserted = 0, lastEnd = 0;
  for (int i = 0; i < 15000; ++i) {
    addPoint(s, {u(rng), u(rng), float(i % 50)});
    remakeBattery(s, remakeAt, next);
    if (i % 97 != 0) continue;
    TinLinePoint a{u(rng), u(rng), 7}, b;
    if (lastEnd > 0 && i % 3 == 0) {  // from the last line's end node
      TinPoint q;
      TIN_ReadNode(s, lastEnd, &q);
      a = {q.x, q.y, 7};
    }
    const double l = len(rng), t = ang(rng);
    b = {std::clamp(a.x + l * std::cos(t), 1.0, 999.0), std::clamp(a.y + l * std::sin(t), 1.0, 999.0), 8};
    TinLineDescriptor d{lines + 1, 0, lines % 2};
    int32_t n1 = 0, n2 = 0;
    inserted += TIN_AddLine(s, a, b, d, &n1, &n2);
    flipTotal += s->flipCount;
    lastEnd = n2;
    ++lines;
  }
  char extra[64];
  std::snprintf(extra, sizeof extra, ", %d of %d lines", inserted, lines);
  save(s, dir, name, 15000, false, extra);
  TIN_CloseTin(s);
}

// A TIN of random points, then a point at the midpoint of every third edge read back from it
// (exactly on the edge where the halves round that way, else beside it), the nodes themselves
// again, and the midpoints of the start square's sides; all shuffled.
void onOwnEdges(const std::string& dir, const std::string& name, int32_t battery, uint64_t seed) {
  TinState* s = startTin({-1, -1, 1001, 1001, battery, true});
  // Half of the points on a grid of step 1/8, so that many edges are axis-parallel or diagonal
  // with midpoints that are exact.
  Points first = tinbench::randomPoints(6000, seed);
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j) first.push_back({100 + i * 0.125 * 37, 100 + j * 0.125 * 41, 1});
  first = shuffled(first, seed + 1);
  insertAll(s, first);
  Points more;
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    int32_t n[3];
    TIN_ReadTriangleNodes(s, t, n);
    for (int k = 0; k < 3; ++k) {
      if ((t + k) % 3 != 0) continue;
      TinPoint a, b;
      TIN_ReadNode(s, n[k], &a);
      TIN_ReadNode(s, n[(k + 1) % 3], &b);
      more.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, float(k)});
    }
  }
  for (int32_t v = 1; v <= s->nodeCount; v += 5) {
    TinPoint a;
    TIN_ReadNode(s, v, &a);
    more.push_back({a.x, a.y, 99});
  }
  more.push_back({500, -1, 5}), more.push_back({-1, 500, 5}), more.push_back({1001, 250, 5});
  more = shuffled(more, seed + 2);
  insertAll(s, more, {s->nodeCount + 17, s->nodeCount + 3001});
  save(s, dir, name, first.size() + more.size(), false);
  TIN_CloseTin(s);
}

// Random points in lo - hi (beyond the start square where hi exceeds it), some with the no-data
// z, and every 13th insertion a triangle masked (taken out of the data area) or unmasked; the
// records read through a read transform.
void maskedNoData(const std::string& dir, const std::string& name, int32_t battery, uint64_t seed,
                  bool inData = false, double lo = 0, double hi = 1000) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  TinState* s = startTin({-1, -1, 1001, 1001, battery, true, true, inData});
  for (int i = 0; i < 30000; ++i) {
    const float z = i % 11 == 0 ? s->noDataZ : float(i % 100);
    addPoint(s, {u(rng), u(rng), z});
    if (i % 13 == 0 && s->triangleCount > 2)
      TIN_SetMask(s, 1 + static_cast<int32_t>(rng() % static_cast<uint64_t>(s->triangleCount)), i % 26 == 0);
  }
  save(s, dir, name, 30000, false);
  TIN_CloseTin(s);
}

// A TIN of a Gaussian mixture saved, reopened for update with a battery (its rows then start
// empty), given breaklines in conforming mode and more points between them, and saved again.
void reopenWithLines(const std::string& dir) {
  Points first = gaussMixture(40000, 94);
  TinState* s = startTin({-1, -1, 1001, 1001, 40, true});
  insertAll(s, first);
  save(s, dir, "relines-first", first.size(), false);
  TIN_CloseTin(s);
  const std::string again = dir + "/relines-inplace";
  const std::string cmd = "cp -r '" + dir + "/relines-first' '" + again + "'";
  if (std::system(cmd.c_str()) != 0) std::printf("FAIL copy of relines-first\n");
  TinOption upd[] = {{1, 2}, {6, 77}, TinOption{19, 0, nullptr, nullptr, noteChanged}};
  s = TIN_OpenTin(again.c_str(), upd, 3);
  if (!s) {
    std::printf("FAIL reopen of %s\n", again.c_str());
    return;
  }
  changedDigest = 1469598103934665603ull, changedCalls = 0, flipTotal = 0;
  s->constrained = 0;
  std::mt19937_64 rng(95);
  std::uniform_real_distribution<double> u(2.0, 998.0);
  int32_t lines = 0;
  for (int i = 0; i < 20000; ++i) {
    addPoint(s, {u(rng), u(rng), float(i % 9)});
    if (i % 61 != 0) continue;
    TinLineDescriptor d{i, 0, i % 2};
    int32_t a = 0, b = 0;
    lines += TIN_AddLine(s, {u(rng), u(rng), 3}, {u(rng), u(rng), 4}, d, &a, &b);
    flipTotal += s->flipCount;
  }
  char extra[32];
  std::snprintf(extra, sizeof extra, ", %d lines", lines);
  save(s, dir, "relines-second", first.size() + 20000, false, extra);
  TIN_CloseTin(s);
}

int dataSets(const std::string& dir, bool large) {
  mkdir(dir.c_str(), 0777);
  const Start square{-1, -1, 1001, 1001, 0}, squareBat{-1, -1, 1001, 1001, 48};
  const Start squareCalls{-1, -1, 1001, 1001, 31, true};
  build(dir, "circles-jitter", jitteredCircles(60, 500, 71), squareBat, true, {1001, 7777});
  build(dir, "circles-jitter-nobat", jitteredCircles(45, 360, 72), square, true);
  build(dir, "trilattice", lattice(180, 5, false, 73), squareCalls, false, {505, 20001});
  build(dir, "honeycomb", lattice(200, 4.5, true, 74), squareBat, false, {99, 12345});
  build(dir, "honeycomb-nobat", lattice(120, 7, true, 75), square, false);
  build(dir, "parabolas", parabolas(76), squareCalls, false, {211});
  build(dir, "strip-square", strip(50000, 77), squareBat, true, {3333});
  build(dir, "strip-thin-start", strip(50000, 78), {-1, 499.99, 1001, 500.02, 17}, true);
  build(dir, "dup-clusters-1e5", duplicateClusters(4000, 79), {1e5 - 1, 1e5 - 1, 1e5 + 1001, 1e5 + 1001, 64},
        false, {77, 5003});
  build(dir, "dup-clusters-nobat", duplicateClusters(1500, 80), {1e5 - 1, 1e5 - 1, 1e5 + 1001, 1e5 + 1001, 0},
        false);
  Points reverse = tinbench::randomPoints(200000, 81);
  tinbench::hilbertSort(reverse);
  std::reverse(reverse.begin(), reverse.end());
  build(dir, "hilbert-reverse", reverse, squareBat, true, {129, 4099, 65541});
  build(dir, "hilbert-reverse-nobat", Points(reverse.begin(), reverse.begin() + 60000), square, true);
  build(dir, "gauss-mixture", gaussMixture(200000, 82), squareCalls, true, {1023, 50001});
  build(dir, "alternating-order", alternatingOrder(12, 96), squareCalls, true, {7001, 60013});
  build(dir, "alternating-order-nobat", alternatingOrder(6, 97), square, true);
  withLines(dir, "lines-constrained", 1, 40, 83);
  withLines(dir, "lines-conforming", 0, 40, 84);
  withLines(dir, "lines-conforming-nobat", 0, 0, 85);
  onOwnEdges(dir, "own-edges", 25, 86);
  onOwnEdges(dir, "own-edges-nobat", 0, 87);
  maskedNoData(dir, "masked-nodata", 33, 88);
  maskedNoData(dir, "masked-nodata-nobat", 0, 89);
  maskedNoData(dir, "masked-outside-indata", 21, 92, true, -700, 1700);
  maskedNoData(dir, "masked-outside-nobat", 0, 93, false, -300, 1300);
  reopenWithLines(dir);
  if (large) {
    build(dir, "gauss-mixture-1000000", gaussMixture(1000000, 90), squareBat, false,
          {65, 1001, 30011, 250007, 700001});
    build(dir, "gauss-mixture-1000000-nobat", gaussMixture(1000000, 91), square, false);
  }
  return 0;
}
// Every reference form at the ends of its range, decoded, with its kind and the form it lends
// (the same in every build, damaged values read from a file included).
int references() {
  const int32_t refs[] = {0,           1,           2,           3,           4,           0x7FFFFFFB,
                          0x7FFFFFFC,  0x7FFFFFFD,  0x7FFFFFFE,  0x7FFFFFFF,  -1,          -3,
                          -0x3FFFFFFD, -0x3FFFFFFE, -0x3FFFFFFF, -0x40000000, -0x40000001, -0x40000002,
                          -0x7FFFFFFD, -0x7FFFFFFE, -0x7FFFFFFF, INT32_MIN};
  for (int32_t r : refs) {
    const TinEdge n = TIN_DecodeEdgeRef(r);
    std::printf("%11d: triangle %10d edge %2d, kind %d, 7 as %11d\n", r, n.triangle, n.edge,
                TIN_EdgeRefKind(r), tinRefInForm(r, 7));
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--references") == 0) return references();
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tinio_review2 DIR [--large] | --references\n");
    return 2;
  }
  return dataSets(argv[1], argc > 2 && std::strcmp(argv[2], "--large") == 0);
}
