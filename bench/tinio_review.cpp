// Saved TINs of point sets unlike those of tinio_files, for comparing two builds of the TIN
// library file by file (md5sum of DIR/*/*): clustered points, points on circles and lines,
// integer grids with duplicates in shuffled order, map coordinates 1e7 from the origin,
// points 1e-6 apart, points that each fall outside the hull so far, up to 1,000,000 points,
// with and without a battery and with the battery re-made at odd node counts; a TIN saved,
// reopened for update, grown and saved again; points on the start square's sides and
// corners. For the sets in general position it also writes NAME.tri ("n x y" nodes relative
// to node 1, "t a b c" triangles) for tests/tin/delaunay_check.py or bench/tincheck_scipy.py.
//   tinio_review DIR [--large]       the data sets (--large adds the 1,000,000-point sets)
//   tinio_review --channels DIR      channel checks: large channel and word files read, changed and
//                                    written back, a channel shrunk and grown again; prints
//                                    FAIL lines for records that differ from what they should
//   tinio_review --loop DIR N        opens and closes a saved TIN N times, printing the RSS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/vwords.h"
#include "tinio_lists.h"

namespace {
using Points = std::vector<TinLinePoint>;

Points shuffled(Points pts, uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (std::size_t i = pts.size(); i > 1; --i) std::swap(pts[i - 1], pts[rng() % i]);
  return pts;
}

// Gaussian clusters of varying spread around random centres in (0, 0) - (1000, 1000).
Points clustered(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(50.0, 950.0), spread(0.5, 40.0);
  std::vector<std::pair<double, double>> centre(37);
  std::vector<double> sd(37);
  for (std::size_t k = 0; k < centre.size(); ++k) centre[k] = {u(rng), u(rng)}, sd[k] = spread(rng);
  Points pts;
  pts.reserve(static_cast<std::size_t>(n));
  std::normal_distribution<double> g(0.0, 1.0);
  while (static_cast<int64_t>(pts.size()) < n) {
    std::size_t k = rng() % centre.size();
    double x = centre[k].first + sd[k] * g(rng), y = centre[k].second + sd[k] * g(rng);
    if (x <= 0 || x >= 1000 || y <= 0 || y >= 1000) continue;
    pts.push_back({x, y, static_cast<float>(k)});
  }
  return pts;
}

// Three circles of different centres and counts, and five lines (one vertical, one
// horizontal), every point given in a shuffled order; some circle points lie on the lines.
Points circlesAndLines() {
  Points pts;
  const double pi = std::acos(-1.0);
  struct C {
    double x, y, r;
    int n;
  } cs[] = {{300, 300, 200, 997}, {620, 580, 150, 500}, {480, 420, 33, 311}};
  for (const C& c : cs)
    for (int k = 0; k < c.n; ++k) {
      double a = 2 * pi * k / c.n;
      pts.push_back({c.x + c.r * std::cos(a), c.y + c.r * std::sin(a), float(k % 7)});
    }
  for (int i = 0; i <= 900; ++i) {
    double t = 50 + i;
    pts.push_back({t, 0.25 * t + 100, 1});
    pts.push_back({t, 900 - 2.0 / 3.0 * t, 2});
    if (t < 300) pts.push_back({t, 3.7 * t - 100, 3});
    pts.push_back({500, t, 4});
    pts.push_back({t, 500, 5});
  }
  return shuffled(pts, 101);
}

// An integer grid, each point one to three times with different z, shuffled.
Points integerGrid(int nx, int ny, double x0, double step, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Points pts;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int copies = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < copies; ++k) pts.push_back({x0 + i * step, x0 + j * step, float(i - j + k)});
    }
  return shuffled(pts, seed + 1);
}

Points uniformIn(int64_t n, double x0, double side, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, side);
  Points pts(static_cast<std::size_t>(n));
  for (auto& p : pts) p = {x0 + u(rng), x0 + u(rng), static_cast<float>(u(rng) / side * 100)};
  return pts;
}

// A golden-angle spiral whose radius grows with every point: each point is outside the hull
// of all before it (the TIN starts as the unit square at the centre).
Points spiral(int n) {
  Points pts{{500.11, 500.07, 0}};  // inside the start square, so that its diagonal is fixed
  const double golden = std::acos(-1.0) * (3 - std::sqrt(5.0));
  for (int k = 0; k < n; ++k) {
    double r = 2 + 0.05 * k, a = golden * k;
    pts.push_back({500 + r * std::cos(a), 500 + r * std::sin(a), float(k % 100)});
  }
  return pts;
}

// Points on the start square's sides and at its corners (again), mixed with points inside.
Points onTheSides(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1001.0);
  Points pts;
  for (int i = 0; i < 3000; ++i) {
    double t = u(rng);
    switch (i % 5) {
      case 0: pts.push_back({-1, t, 1}); break;
      case 1: pts.push_back({t, 1001, 2}); break;
      case 2: pts.push_back({1001, t, 3}); break;
      case 3: pts.push_back({t, -1, 4}); break;
      default: pts.push_back({u(rng), u(rng), 5}); break;
    }
    if (i % 700 == 0) pts.push_back({i % 1400 ? -1.0 : 1001.0, i % 2100 ? 1001.0 : -1.0, 9});
  }
  return pts;
}

// Rows of points in boustrophedon order, jittered: each insertion lands next to the last.
Points rows(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> j(-0.3, 0.3);
  int64_t side = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  double step = 998.0 / static_cast<double>(side);
  Points pts;
  for (int64_t r = 0; r < side; ++r)
    for (int64_t c = 0; c < side; ++c) {
      int64_t cc = r % 2 ? side - 1 - c : c;
      double x = 1 + (static_cast<double>(cc) + 0.5 + j(rng)) * step;
      double y = 1 + (static_cast<double>(r) + 0.5 + j(rng)) * step;
      pts.push_back({x, y, float(r % 50)});
    }
  return pts;
}

TinState* startTin(double x0, double y0, double x1, double y1, int32_t battery) {
  TinOption opt[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin("reviewsquare", opt, 2);
  tinWriteStartSquare(s, x0, y0, x1, y1, {1, 2, 3, 4});
  if (battery > 0) {
    s->batterySize = battery;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
  }
  return s;
}

// Inserts the points; where remakeAt is given, the battery is made again (of nodes / divisor
// + 3 cells) whenever the node count first reaches one of its counts.
void insertAll(TinState* s, const Points& pts, const std::vector<int32_t>& remakeAt = {},
               int32_t divisor = 29) {
  std::size_t next = 0;
  for (const TinLinePoint& p : pts) {
    TIN_AddPoint(s, p);
    if (next < remakeAt.size() && s->nodeCount >= remakeAt[next]) {
      s->batterySize = s->nodeCount / divisor + 3;
      TIN_CreateBattery(s);
      TIN_SeedBattery(s);
      ++next;
    }
  }
}

void save(TinState* s, const std::string& dir, const std::string& name, std::size_t points, bool list) {
  std::string path = dir + "/" + name;
  int32_t status = TIN_WriteTin(s, path.c_str(), nullptr, 0);
  std::printf("%-22s %8zu points: %8d nodes %8d triangles, saved (%d)\n", name.c_str(), points,
              s->nodeCount, s->triangleCount, status);
  std::fflush(stdout);
  if (list) writeTinList(s, path + ".tri");
}

void build(const std::string& dir, const std::string& name, const Points& pts, double x0, double y0,
           double x1, double y1, int32_t battery, bool general, const std::vector<int32_t>& remakeAt = {}) {
  TinState* s = startTin(x0, y0, x1, y1, battery);
  insertAll(s, pts, remakeAt);
  save(s, dir, name, pts.size(), general);
  TIN_CloseTin(s);
}

// A TIN saved, reopened for update with a battery, grown, saved elsewhere and closed (which
// writes it back in place).
void reopenAndGrow(const std::string& dir) {
  Points first = clustered(30000, 303), more = uniformIn(20000, 1, 998, 304);
  TinState* s = startTin(-1, -1, 1001, 1001, 50);
  insertAll(s, first);
  save(s, dir, "regrow-first", first.size(), false);
  TIN_CloseTin(s);
  std::string again = dir + "/regrow-inplace";
  std::string cmd = "cp -r '" + dir + "/regrow-first' '" + again + "'";
  if (std::system(cmd.c_str()) != 0) std::printf("FAIL copy of regrow-first\n");
  TinOption upd[] = {{1, 2}, {6, 333}};
  s = TIN_OpenTin(again.c_str(), upd, 2);
  if (!s) {
    std::printf("FAIL reopen of %s\n", again.c_str());
    return;
  }
  insertAll(s, more, {60001}, 7);
  save(s, dir, "regrow-second", first.size() + more.size(), true);
  TIN_CloseTin(s);
}

int dataSets(const std::string& dir, bool large) {
  mkdir(dir.c_str(), 0777);
  build(dir, "clustered-200000", clustered(200000, 11), -1, -1, 1001, 1001, 64, true,
        {17, 1001, 4099, 65537, 150001});
  build(dir, "clustered-nobattery", clustered(60000, 12), -1, -1, 1001, 1001, 0, true);
  build(dir, "circles-lines", circlesAndLines(), -1, -1, 1001, 1001, 30, false);
  build(dir, "intgrid-dups", integerGrid(400, 250, 0, 1, 21), -1, -1, 1001, 1001, 100, false,
        {2, 50000});
  build(dir, "intgrid-nobattery", integerGrid(120, 90, 0, 1, 22), -1, -1, 1001, 1001, 0, false);
  const double big = 1e7;
  build(dir, "offset-1e7", uniformIn(150000, big, 5000, 31), big - 1, big - 1, big + 5001, big + 5001,
        99, true, {3001, 77777});
  build(dir, "offset-1e7-grid", integerGrid(200, 200, big, 0.5, 32), big - 1, big - 1, big + 101,
        big + 101, 50, false);
  build(dir, "tiny-1e-6", uniformIn(80000, 5, 3e-4, 41), 5 - 1e-5, 5 - 1e-5, 5 + 3.1e-4, 5 + 3.1e-4,
        40, true, {5000});
  build(dir, "tiny-grid-dups", integerGrid(150, 150, 3, 1e-6, 42), 3 - 1e-6, 3 - 1e-6, 3 + 1.6e-4,
        3 + 1.6e-4, 20, false);
  build(dir, "spiral-outside", spiral(20000), 499.5, 499.5, 500.5, 500.5, 0, true);
  build(dir, "spiral-outside-bat", spiral(20000), 499.5, 499.5, 500.5, 500.5, 16, true,
        {101, 2222, 13131});
  build(dir, "square-sides", onTheSides(61), -1, -1, 1001, 1001, 25, false, {500});
  reopenAndGrow(dir);
  if (large) {
    build(dir, "clustered-1000000", clustered(1000000, 13), -1, -1, 1001, 1001, 9, true,
          {64, 1000, 33333, 123457, 400009, 900001});
    build(dir, "rows-1000000-nobat", rows(1000000, 14), -1, -1, 1001, 1001, 0, false);
  }
  return 0;
}

int failures = 0;
void check(bool ok, const char* what, long long at) {
  if (!ok && failures++ < 20) std::printf("FAIL %s at %lld\n", what, at);
}

// Channel checks on files over 8 MiB: records as written survive a save and a reopen, a
// record changed in a reopened file is written back, a channel shrunk and grown again reads
// zero beyond the kept records, in memory and in its saved file.
int channels(const std::string& dir) {
  mkdir(dir.c_str(), 0777);
  const int32_t n = 1500000;  // 1.5 M records of 12 bytes: 18 MB
  const std::string a = dir + "/big.chan";
  auto word = [](int32_t r, int k) { return static_cast<int32_t>(r * 3 + k) ^ 0x5a5a; };
  {
    MemChannel* c = MEM_OpenChannel(a.c_str(), 1, 12);
    for (int32_t r = 1; r <= n; ++r) {
      int32_t v[3] = {word(r, 0), word(r, 1), word(r, 2)};
      check(MEM_Put(c, r, v, 0) == 0, "put", r);
    }
    check(MEM_CloseChannel(c, 3) == 0, "close of new", 0);
  }
  struct stat st;
  check(stat(a.c_str(), &st) == 0 && st.st_size == int64_t{n} * 12, "size of saved file", 0);
  {
    MemChannel* c = MEM_OpenChannel(a.c_str(), 3, 12);
    check(c && MEM_ChannelCount(c) == n, "count of reopened", 0);
    for (int32_t r = 1; c && r <= n; r += 7) {
      int32_t v[3];
      MEM_Get(c, r, v, 0);
      check(v[0] == word(r, 0) && v[2] == word(r, 2), "reopened record", r);
      v[1] = -r;
      MEM_Put(c, r, v, 0);
    }
    // Grown beyond the end (by a record far out), then closed: written back.
    int32_t far[3] = {1, 2, 3};
    check(MEM_Put(c, n + 200000, far, 0) == 0, "put far", n + 200000);
    check(MEM_CloseChannel(c, 3) == 0, "close of update", 0);
  }
  {
    MemChannel* c = MEM_OpenChannel(a.c_str(), 3, 12);
    check(c && MEM_ChannelCount(c) == n + 200000, "count after growth", 0);
    for (int32_t r = 1; c && r <= n + 200000; ++r) {
      int32_t v[3];
      MEM_Get(c, r, v, 0);
      if (r <= n) {
        int32_t want = (r - 1) % 7 == 0 ? -r : word(r, 1);
        check(v[0] == word(r, 0) && v[1] == want && v[2] == word(r, 2), "changed record", r);
      } else if (r < n + 200000) {
        check(v[0] == 0 && v[1] == 0 && v[2] == 0, "gap record zero", r);
      } else {
        check(v[0] == 1 && v[1] == 2 && v[2] == 3, "far record", r);
      }
    }
    // Shrunk to a tenth, grown again past its old size (and past its old capacity): the
    // records beyond the tenth come back zero.
    const int32_t keep = n / 10;
    check(MEM_ReSizeChannel(c, keep) == 0, "shrink", keep);
    check(MEM_ChannelCount(c) == keep, "count after shrink", keep);
    check(MEM_ReSizeChannel(c, n / 2) == 0, "grow half", n / 2);
    for (int32_t r = keep + 1; r <= n / 2; ++r) {
      int32_t v[3];
      MEM_Get(c, r, v, 0);
      check(v[0] == 0 && v[1] == 0 && v[2] == 0, "zero after shrink and grow", r);
    }
    int32_t last[3] = {7, 8, 9};
    MEM_Put(c, 3 * n, last, 0);  // beyond the old capacity
    for (int32_t r = n / 2 + 1; r < 3 * n; r += 13) {
      int32_t v[3];
      MEM_Get(c, r, v, 0);
      check(v[0] == 0 && v[1] == 0 && v[2] == 0, "zero after growth beyond", r);
    }
    // Shrunk again to a few records (heap-sized), grown by a put: zero between.
    check(MEM_ReSizeChannel(c, 10) == 0, "shrink small", 10);
    MEM_Put(c, 900000, last, 0);
    for (int32_t r = 11; r < 900000; r += 3) {
      int32_t v[3];
      MEM_Get(c, r, v, 0);
      check(v[0] == 0 && v[1] == 0 && v[2] == 0, "zero after small shrink", r);
    }
    check(MEM_CloseChannel(c, 3) == 0, "close after resizing", 0);
  }
  {
    MemChannel* c = MEM_OpenChannel(a.c_str(), 2, 12);
    check(c && MEM_ChannelCount(c) == 900000, "count of final file", 0);
    for (int32_t r = 1; c && r <= 900000; ++r) {
      int32_t v[3];
      MEM_Get(c, r, v, 0);
      bool ok = r <= 10 ? v[0] == word(r, 0) && v[2] == word(r, 2)
                : r < 900000 ? v[0] == 0 && v[1] == 0 && v[2] == 0
                             : v[0] == 7 && v[1] == 8 && v[2] == 9;
      check(ok, "final file record", r);
    }
    // A copy (the channel grown from a copy of its bytes is the same as a reopen).
    MEM_SaveChannel(c, (dir + "/copy.chan").c_str(), 1);
    MEM_CloseChannel(c, 2);
  }
  // Record by record through the write-in-place form, across the size where storage is mapped.
  {
    MemChannel* c = MEM_OpenChannel((dir + "/inplace.chan").c_str(), 4, 16);
    bool back = false;
    for (int32_t r = 1; r <= 1200000; ++r) {
      auto* p = static_cast<int32_t*>(MEM_RecordForWrite(c, r));
      check(p != nullptr, "record for write", r);
      if (!p) break;
      if (r % 3 == 0) p[0] = r, p[3] = -r;
      if (r == 600000 && !back) {  // back to half, then forward again over the same records
        MEM_ReSizeChannel(c, 300000);
        r = 300000, back = true;
      }
    }
    for (int32_t r = 1; r <= 1200000; ++r) {
      int32_t v[4];
      MEM_Get(c, r, v, 0);
      bool set = r % 3 == 0;
      check(v[0] == (set ? r : 0) && v[1] == 0 && v[2] == 0 && v[3] == (set ? -r : 0), "in-place record", r);
    }
    MEM_CloseChannel(c, 3);
  }
  // A word file of 3,000,000 words (12 MB) bound from word 2 on as 8-byte records: changed,
  // grown past its end and written back at close, then read again.
  {
    const std::string w = dir + "/words.vf";
    const int32_t words = 3000000;
    std::vector<int32_t> buf(words);
    for (int32_t i = 0; i < words; ++i) buf[static_cast<std::size_t>(i)] = i * 5 + 1;
    int32_t u = VcreatC(w.c_str(), 0, 0, 0, 0, 0);
    check(u > 0 && VwritrC(u, 1, buf.data(), words) == 0 && VcloseC(u) == 0, "word file written", 0);
    int32_t have = 0, flags = 0;
    u = VopenC(w.c_str(), have, 2, 2, flags);
    check(u > 0 && have == words, "word file opened", have);
    MemChannel* c = u > 0 ? MEM_OpenVrecord(u, 2, 3, 8) : nullptr;
    const int32_t records = (words - 1) / 2;
    check(c && MEM_ChannelCount(c) == records, "word records", c ? MEM_ChannelCount(c) : -1);
    for (int32_t r = 1; c && r <= records; r += 11) {
      int32_t v[2];
      MEM_Get(c, r, v, 0);
      check(v[0] == (2 * r - 1) * 5 + 1 && v[1] == 2 * r * 5 + 1, "word record", r);
      v[1] = -r;
      MEM_Put(c, r, v, 0);
    }
    int32_t end[2] = {42, 43};
    if (c) MEM_Put(c, records + 100000, end, 0);
    check(c && MEM_CloseChannel(c, 3) == 0, "word channel written back", 0);
    check(VcloseC(u) == 0, "word file closed", 0);
    u = VopenC(w.c_str(), have, 1, 2, flags);
    check(u > 0 && have == 1 + 2 * (records + 100000), "word file grown", have);
    std::vector<int32_t> back(static_cast<std::size_t>(have));
    check(u > 0 && VreadrC(u, 1, back.data(), have) == have, "word file read", have);
    for (int32_t r = 1; r <= records + 100000; ++r) {
      const int32_t odd = back[static_cast<std::size_t>(2 * r - 1)];
      const int32_t even = back[static_cast<std::size_t>(2 * r)];
      const int32_t second = (r - 1) % 11 == 0 ? -r : 2 * r * 5 + 1;
      bool ok = r == records + 100000 ? odd == 42 && even == 43
                : r > records         ? odd == 0 && even == 0
                                      : odd == (2 * r - 1) * 5 + 1 && even == second;
      check(ok, "word file record", r);
    }
    check(back[0] == 1, "word 1 kept", 0);
    if (u > 0) VcloseC(u);
  }
  std::printf("channels: %d failures\n", failures);
  return failures ? 1 : 0;
}

long rssKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  if (f) std::fclose(f);
  return kb;
}

int loop(const std::string& dir, int times) {
  mkdir(dir.c_str(), 0777);
  const std::string path = dir + "/loop";
  TinState* s = startTin(-1, -1, 1001, 1001, 64);
  insertAll(s, uniformIn(400000, 0, 1000, 51));  // channels well past the mapped size
  TIN_WriteTin(s, path.c_str(), nullptr, 0);
  TIN_CloseTin(s);
  for (int i = 0; i <= times; ++i) {
    // Mostly read-only; every hundredth opened for update and grown by a point (written back).
    const bool grow = i % 100 == 1;
    TinOption update[] = {{6, 100}, {1, 2}};  // without the second: read-only
    TinState* o = TIN_OpenTin(path.c_str(), update, grow ? 2 : 1);
    if (!o) return std::printf("FAIL open %d\n", i), 1;
    if (grow) TIN_AddPoint(o, {500.25 + i * 1e-3, 500.5, 1});
    if (i % 100 == 0) std::printf("open/close %4d: nodes %d, RSS %ld KiB\n", i, o->nodeCount, rssKiB());
    TIN_CloseTin(o);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--channels") == 0) return channels(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "--loop") == 0) return loop(argv[2], std::atoi(argv[3]));
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tinio_review DIR [--large] | --channels DIR | --loop DIR N\n");
    return 2;
  }
  return dataSets(argv[1], argc > 2 && std::strcmp(argv[2], "--large") == 0);
}
