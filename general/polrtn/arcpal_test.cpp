// Ring assembly: exact arc lists of hand-made topologies from both assemblers, and the
// topology errors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "general/polrtn/assemble.h"
#include "general/polrtn/polrtn.h"
#include "platform/gvbase/memchan.h"
#include "tests/support/gavtest.h"

namespace {
struct Arc {
  int32_t id, from, to, left, right;
  std::vector<double> xy;
};
using Entries = std::vector<PalWord3>;

// The arc channel of polygon p: its arcs in ascending number, with the side and signed area.
int32_t slotsOf(const std::vector<Arc>& arcs, int32_t p, int32_t& n) {
  int32_t ch = 0, st = 0;
  MEMCRE(6, ch, st);
  n = 0;
  for (const Arc& a : arcs) {
    if (a.left != p && a.right != p) continue;
    ArcSlot s;
    s.arc = a.id;
    s.from = a.from;
    s.to = a.to;
    double area = 0, len = 0, xm = 0, ym = 0;
    std::array<double, 4> box{};
    MEASUR(int32_t(a.xy.size() / 2), a.xy, area, len, xm, ym, box);
    if (a.left == p && a.right == p) {
      s.nbr = p;
    } else if (a.left == p) {
      s.nbr = a.right;
      s.area = -area;
    } else {
      s.nbr = -a.left;
      s.area = area;
    }
    memPutRec(ch, ++n, s);
  }
  return ch;
}

Entries run(bool channels, const std::vector<Arc>& arcs, int32_t p) {
  int32_t n = 0, count = 0, out = 0, st = 0;
  int32_t in = slotsOf(arcs, p, n);
  MEMCRE(3, out, st);
  arcpalAssemble(channels, p, n, in, count, out);
  Entries e(static_cast<std::size_t>(count));
  for (int32_t i = 1; i <= count; ++i) MEMGET(out, i, e[std::size_t(i - 1)], st);
  MEMDEL(in);
  MEMDEL(out);
  return e;
}

Entries viaArcpal(const std::vector<Arc>& arcs, int32_t p) {
  int32_t n = 0, count = 0, out = 0, st = 0;
  int32_t in = slotsOf(arcs, p, n);
  MEMCRE(3, out, st);
  ARCPAL(1, p, n, in, count, out);
  Entries e(static_cast<std::size_t>(count));
  for (int32_t i = 1; i <= count; ++i) MEMGET(out, i, e[std::size_t(i - 1)], st);
  MEMDEL(in);
  MEMDEL(out);
  return e;
}

// A 10 by 10 square of polygon 2 inside the universe, drawn clockwise: nodes 1 (0,0), 2 (0,10),
// 3 (10,10), 4 (10,0).
std::vector<Arc> square() {
  return {{1, 1, 2, 1, 2, {0, 0, 0, 10}},
          {2, 2, 3, 1, 2, {0, 10, 10, 10}},
          {3, 3, 4, 1, 2, {10, 10, 10, 0}},
          {4, 4, 1, 1, 2, {10, 0, 0, 0}}};
}
std::vector<Arc> with(std::vector<Arc> a, const std::vector<Arc>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

struct Case {
  const char* name;
  std::vector<Arc> arcs;
  int32_t poly;
  Entries want;
};

std::vector<Case> cases() {
  const Entries sq{{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}};
  auto plus = [](Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Island polygon 3 inside: nodes 5 (4,4), 6 (4,6), 7 (6,6), 8 (6,4), clockwise.
  std::vector<Arc> island{{5, 5, 6, 2, 3, {4, 4, 4, 6}},
                          {6, 6, 7, 2, 3, {4, 6, 6, 6}},
                          {7, 7, 8, 2, 3, {6, 6, 6, 4}},
                          {8, 8, 5, 2, 3, {6, 4, 4, 4}}};
  // Triangle polygon 3 touching the outer ring at node 1: 1 (0,0), 5 (1,3), 6 (3,1).
  std::vector<Arc> touching{{5, 1, 5, 2, 3, {0, 0, 1, 3}},
                            {6, 5, 6, 2, 3, {1, 3, 3, 1}},
                            {7, 6, 1, 2, 3, {3, 1, 0, 0}}};
  // A second square of polygon 4 beside the first: 9 (20,0), 10 (20,10), 11 (30,10), 12 (30,0).
  std::vector<Arc> beside{{9, 9, 10, 1, 4, {20, 0, 20, 10}},
                          {10, 10, 11, 1, 4, {20, 10, 30, 10}},
                          {11, 11, 12, 1, 4, {30, 10, 30, 0}},
                          {12, 12, 9, 1, 4, {30, 0, 20, 0}}};
  return {
      {"square", square(), 2, sq},
      {"island", with(square(), island), 2,
       plus(sq, {{0, 0, 0}, {-8, 5, 3}, {-7, 8, 3}, {-6, 7, 3}, {-5, 6, 3}})},
      {"island itself", with(square(), island), 3, {{5, 5, 2}, {6, 6, 2}, {7, 7, 2}, {8, 8, 2}}},
      {"island touching the outer ring", with(square(), touching), 2,
       plus(sq, {{0, 0, 0}, {-7, 1, 3}, {-6, 6, 3}, {-5, 5, 3}})},
      {"dangling arc", with(square(), {{5, 2, 13, 2, 2, {0, 10, 5, 5}}}), 2, plus(sq, {{0, 0, 0}, {-5, 13, 2}})},
      {"universe", square(), 1, {{0, 0, 0}, {-4, 1, 2}, {-3, 4, 2}, {-2, 3, 2}, {-1, 2, 2}}},
      {"universe of two squares", with(square(), beside), 1,
       {{0, 0, 0}, {-4, 1, 2}, {-3, 4, 2}, {-2, 3, 2}, {-1, 2, 2},
        {0, 0, 0}, {-12, 9, 4}, {-11, 12, 4}, {-10, 11, 4}, {-9, 10, 4}}},
  };
}

TEST(Arcpal, ExactArcListsFromBothAssemblers) {
  memReset();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(false, c.arcs, c.poly), c.want);
    EXPECT_EQ(run(true, c.arcs, c.poly), c.want);
    EXPECT_EQ(viaArcpal(c.arcs, c.poly), c.want);
  }
}

// A polygon of m arcs round a circle (clockwise), with islands: k triangles that touch the ring
// at its nodes and k free triangles; every few outer arcs are split at a node where a triangle hangs.
std::vector<Arc> bigPolygon(int32_t m, int32_t k) {
  std::vector<Arc> v;
  const double pi = std::acos(-1.0);
  auto pt = [&](int32_t i) {
    double a = -2 * pi * (i % m) / m;  // clockwise
    return std::array<double, 2>{1000 * std::cos(a), 1000 * std::sin(a)};
  };
  int32_t id = 0;
  for (int32_t i = 0; i < m; ++i) {
    auto a = pt(i), b = pt(i + 1);
    v.push_back({++id, i + 1, (i + 1) % m + 1, 1, 2, {a[0], a[1], b[0], b[1]}});
  }
  int32_t node = m, poly = 2;
  for (int32_t j = 0; j < k; ++j) {
    // touching triangle at ring node t, inside the circle
    int32_t t = j * (m / k) + 1;
    auto p = pt(t - 1);
    double x = p[0] * 0.9, y = p[1] * 0.9, x2 = p[0] * 0.9 + 5, y2 = p[1] * 0.9 + 5;
    ++poly;
    int32_t n1 = ++node, n2 = ++node;
    // clockwise round the triangle t -> n1 -> n2 -> t is either way; compute sides from area sign
    std::vector<double> r{p[0], p[1], x, y, x2, y2, p[0], p[1]};
    double area = 0, len = 0, xm = 0, ym = 0;
    std::array<double, 4> box{};
    MEASUR(4, r, area, len, xm, ym, box);
    int32_t in = area > 0 ? poly : 2, out = area > 0 ? 2 : poly;
    v.push_back({++id, t, n1, out, in, {p[0], p[1], x, y}});
    v.push_back({++id, n1, n2, out, in, {x, y, x2, y2}});
    v.push_back({++id, n2, t, out, in, {x2, y2, p[0], p[1]}});
    // a free triangle further in
    ++poly;
    int32_t f1 = ++node, f2 = ++node, f3 = ++node;
    double fx = p[0] * 0.5, fy = p[1] * 0.5;
    std::vector<double> f{fx, fy, fx, fy + 3, fx + 3, fy, fx, fy};  // clockwise
    v.push_back({++id, f1, f2, 2, poly, {f[0], f[1], f[2], f[3]}});
    v.push_back({++id, f2, f3, 2, poly, {f[2], f[3], f[4], f[5]}});
    v.push_back({++id, f3, f1, 2, poly, {f[4], f[5], f[6], f[7]}});
  }
  return v;
}

TEST(Arcpal, MoreThan2048ArcsGoThroughChannelsWithTheSameList) {
  memReset();
  auto arcs = bigPolygon(2400, 40);
  Entries mem = run(false, arcs, 2), chan = run(true, arcs, 2), pub = viaArcpal(arcs, 2);
  EXPECT_EQ(chan, mem);
  EXPECT_EQ(pub, mem);
  // the outer ring first, written clockwise (arcs in ascending order round the circle, starting
  // at a node where a triangle hangs); 80 islands after zero entries
  ASSERT_GE(mem.size(), 2400u);
  int32_t a0 = mem[0][0] - 1;
  EXPECT_EQ(a0 % 60, 0);
  for (int32_t i = 0; i < 2400; ++i) {
    int32_t a = (a0 + i) % 2400 + 1;
    EXPECT_EQ(mem[std::size_t(i)], (PalWord3{a, a, 1})) << i;
  }
  int zeros = 0;
  for (const auto& e : mem) zeros += e == PalWord3{0, 0, 0};
  EXPECT_EQ(zeros, 80);
  EXPECT_EQ(mem.size(), 2400u + 80u * 4u);
  EXPECT_EQ(MEMCNT(1), 0);  // every work channel of the call is gone
}

TEST(Arcpal, BadArgumentsAndTopologyAreFatal) {
  memReset();
  struct Bad {
    const char* name;
    std::vector<Arc> arcs;
    const char* mem;
    const char* chan;
  };
  auto sq = square();
  std::vector<Arc> open(sq.begin(), sq.end() - 1);
  std::vector<Bad> bad{
      {"an arc missing", open, "Bad polygon topology (ARCPAL_new)", "Bad polygon topology (ARCPAL)"},
      {"a node number below 1", with(square(), {{5, 0, 1, 2, 1, {0, 0, 1, 1}}, {6, 1, 0, 2, 1, {1, 1, 0, 0}}}),
       "Bad polygon topology (ARCPAL_new)", "Bad polygon topology (ARCPAL)"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    for (bool channels : {false, true}) {
      MessageCapture cap;
      EXPECT_NE(endCode([&] { run(channels, b.arcs, 2); }), -1);
      EXPECT_TRUE(cap.has(channels ? b.chan : b.mem)) << cap.text();
    }
  }
  int32_t count = 0, ch = 0, st = 0;
  MEMCRE(6, ch, st);
  {
    MessageCapture cap;
    EXPECT_NE(endCode([&] { ARCPAL(1, 2, 0, ch, count, ch); }), -1);
    EXPECT_TRUE(cap.has("BAD NARCS ARGUMENT (ARCPAL)"));
  }
  {
    MessageCapture cap;
    EXPECT_NE(endCode([&] { ARCPAL(2, 2, 1, ch, count, ch); }), -1);
    EXPECT_TRUE(cap.has("Old usage called (ARCPAL)"));
  }
  MEMDEL(ch);
}
}  // namespace
