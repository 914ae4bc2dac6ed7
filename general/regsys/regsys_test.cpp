// Region rebuild on a hand-made polygon coverage: squares A (2) and B (3) side by side, a
// separate square C (4), and a square E (6) with an island D (5).
#include "general/regsys/regsys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "platform/gvbase/memchan.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
class Regions : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    regReset();
    int32_t st = 0, h = 0, n = 0;
    for (const char* c : {"IN", "OUT"}) {
      CCREAT(Field::of(c), st);
      CREIFT(Field::of(c), st);
    }
    ARCCRE(h, Field::of("OUT"), 1, 1, st);
    std::vector<ArcRecord> arcs = {
        {1, 2, 5, 2, 3, {1, 0, 1, 1}},                              // A | B
        {2, 5, 2, 2, 1, {1, 1, 0, 1, 0, 0, 1, 0}},                  // A outside
        {3, 2, 5, 3, 1, {1, 0, 2, 0, 2, 1, 1, 1}},                  // B outside
        {4, 7, 7, 1, 4, {5, 0, 5, 1, 6, 1, 6, 0, 5, 0}},            // C
        {5, 8, 8, 1, 6, {10, 0, 10, 4, 14, 4, 14, 0, 10, 0}},       // E outside
        {6, 9, 9, 6, 5, {11, 1, 11, 2, 12, 2, 12, 1, 11, 1}},       // D in E
    };
    for (auto& a : arcs) ARCWT(h, n, a);
    ARCCLS(h);
    PALCRE(h, Field::of("OUT"), 1, 1, st);
    std::vector<std::vector<PalEntry>> pals = {
        {{-2, 1, 1}, {-3, 2, 1}, {0, 0, 0}, {-4, 7, 4}, {0, 0, 0}, {-5, 8, 6}},  // universe
        {{-2, 2, 1}, {-1, 5, 3}},                                              // A
        {{1, 2, 2}, {-3, 5, 1}},                                               // B
        {{4, 7, 1}},                                                           // C
        {{6, 9, 6}},                                                           // D
        {{5, 8, 1}, {0, 0, 0}, {-6, 9, 5}},                                    // E
    };
    for (auto& e : pals) {
      PalRecord p;
      p.count = static_cast<int32_t>(e.size());
      p.entries = e;
      PALWT(h, n, p);
    }
    PALCLS(h);
  }
  void rxp(const std::vector<RxpRecord>& pairs) {
    int32_t h = 0, st = 0;
    RXPCRE(h, Field::of("IN"), Field::of("ZONE"), 1, st);
    for (std::size_t i = 0; i < pairs.size(); ++i) RXPWT(h, pairs[i], static_cast<int32_t>(i + 1), st);
    RXPCLS(h);
  }
  // The input's region table: AREA, PERIMETER (floats), ZONE#, ZONE-ID, NAME; rows by region.
  void regionTable(const std::vector<std::pair<int32_t, const char*>>& rows) {
    int32_t h = 0, st = 0;
    TBLCAT(h, Field::of("IN"), 11, Field::of("ZONE"), 0, st);
    ASSERT_EQ(st, 0);
    auto add = [&](const char* name, int32_t type, int32_t width) {
      TBLADI(h, 0, Field::of(name), Field::of(""), Field::of(""), type, width, width + 4,
             type == kTblFloat ? 3 : -1, 4, 0, -1, -1, -1, -1, 0, st);
    };
    add("AREA", kTblFloat, 4);
    add("PERIMETER", kTblFloat, 4);
    add("ZONE#", kTblBin, 4);
    add("ZONE-ID", kTblBin, 4);
    add("NAME", kTblChar, 8);
    for (auto [row, name] : rows) {
      char buf[24] = {};
      float ap[2] = {99, 99};
      int32_t ids[2] = {row, 100 + row};
      std::memcpy(buf, ap, 8);
      std::memcpy(buf + 8, ids, 8);
      std::memset(buf + 16, ' ', 8);
      std::memcpy(buf + 16, name, std::strlen(name));
      TBLPUT(h, row, CText(buf, 24), st);
    }
    TBLCLS(h);
  }
  void rebuild() {
    int32_t st = 0;
    RXPCPP(Field::of("IN"), Field::of("OUT"), st);
    ASSERT_EQ(st, 0);
    REGREP(Field::of("IN"), Field::of(" "), Field::of("OUT"), 2);
  }
  std::vector<RxpRecord> outRxp() {
    int32_t h = 0, st = 0, n = 0;
    RXPOPN(h, Field::of("OUT"), Field::of("ZONE"), 1, st);
    RXPREC(h, n);
    std::vector<RxpRecord> v(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) RXPRD(h, v[static_cast<std::size_t>(i - 1)], i, st);
    RXPCLS(h);
    return v;
  }
  // The rings of a region record as sets of signed arcs.
  std::vector<std::set<int32_t>> rings(int32_t region) {
    int32_t h = 0, st = 0;
    PALOP3(h, Field::of("OUT"), Field::of("ZONE"), 1, st);
    EXPECT_EQ(st, 0);
    PalRecord p;
    PALRDR(h, region, p, st);
    EXPECT_EQ(st, 0);
    PALCLS(h);
    std::vector<std::set<int32_t>> out(1);
    for (auto& e : p.entries) {
      EXPECT_EQ(e[2], 0);
      if (e[0] == 0) out.emplace_back();
      else out.back().insert(e[0]);
    }
    return out;
  }
  struct Row {
    float area, perimeter;
    int32_t number, id;
    std::string name;
  };
  Row row(int32_t r) {
    int32_t h = 0, st = 0;
    TBLOAT(h, Field::of("OUT"), 11, Field::of("ZONE"), 1, st);
    EXPECT_EQ(st, 0);
    char buf[24];
    TBLGET(h, r, buf, st);
    EXPECT_EQ(st, 0);
    TBLCLS(h);
    Row w;
    std::memcpy(&w.area, buf, 4);
    std::memcpy(&w.perimeter, buf + 4, 4);
    std::memcpy(&w.number, buf + 8, 4);
    std::memcpy(&w.id, buf + 12, 4);
    w.name.assign(buf + 16, 8);
    return w;
  }
};

TEST_F(Regions, JoinedSeparatedAndIslandRegions) {
  rxp({{5, 2}, {5, 3}, {9, 4}, {9, 5}, {12, 6}});
  regionTable({{5, "FIRST"}, {9, "SECOND"}});
  rebuild();
  auto r = outRxp();
  ASSERT_EQ(r.size(), 5u);
  std::vector<int32_t> regions;
  for (auto& x : r) regions.push_back(x.region);
  EXPECT_EQ(regions, (std::vector<int32_t>{1, 1, 2, 2, 3}));
  // Adjacent A and B: the shared arc is dropped, one ring of their outer arcs.
  EXPECT_EQ(rings(1), (std::vector<std::set<int32_t>>{{-2, -3}}));
  // C and D do not touch: two rings in one record, one separator.
  EXPECT_EQ(rings(2), (std::vector<std::set<int32_t>>{{4}, {6}}));
  // E with the island of another region: the island's boundary is a second ring.
  EXPECT_EQ(rings(3), (std::vector<std::set<int32_t>>{{5}, {-6}}));

  Row a = row(1);
  EXPECT_FLOAT_EQ(a.area, 2);
  EXPECT_FLOAT_EQ(a.perimeter, 6);
  EXPECT_EQ(a.number, 1);
  EXPECT_EQ(a.id, 105);  // kept from the input row
  EXPECT_EQ(a.name, "FIRST   ");
  Row b = row(2);
  EXPECT_FLOAT_EQ(b.area, 2);
  EXPECT_EQ(b.name, "SECOND  ");
  // Region 12 has no input row: a blank row with its numbers filled.
  Row c = row(3);
  EXPECT_FLOAT_EQ(c.area, 15);
  EXPECT_FLOAT_EQ(c.perimeter, 20);
  EXPECT_EQ(c.number, 3);
  EXPECT_EQ(c.id, 3);
  EXPECT_EQ(c.name, "        ");
}

TEST_F(Regions, RegionNumbersFollowTheirOrderInTheRxpFile) {
  rxp({{5, 2}, {5, 3}, {9, 4}, {12, 6}});
  regionTable({});
  rebuild();
  std::vector<int32_t> regions;
  for (auto& x : outRxp()) regions.push_back(x.region);
  EXPECT_EQ(regions, (std::vector<int32_t>{1, 1, 2, 3}));
}

TEST_F(Regions, EmptyRxpGivesAnEmptyRegionPal) {
  rxp({});
  regionTable({});
  rebuild();
  int32_t h = 0, st = 0, n = -1;
  PALOP3(h, Field::of("OUT"), Field::of("ZONE"), 1, st);
  ASSERT_EQ(st, 0);
  PALREC(h, n);
  EXPECT_EQ(n, 0);
  PALCLS(h);
}

TEST_F(Regions, CopyWithoutRegionsCopiesNothing) {
  int32_t st = 9;
  RXPCPP(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, 0);
  MessageCapture mc;
  RXPCPP(Field::of("NONE"), Field::of("OUT"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(mc.has("Coverage not found (RXPCPP)"));
}

TEST_F(Regions, MissingInputTableEndsTheCommand) {
  rxp({{5, 2}});
  int32_t st = 0;
  RXPCPP(Field::of("IN"), Field::of("OUT"), st);
  MessageCapture mc;
  EXPECT_NE(endCode([] { REGREP(Field::of("IN"), Field::of(" "), Field::of("OUT"), 2); }), -1);
  EXPECT_TRUE(mc.has("Cannot open input region PAT (CRERPT)"));
}
}  // namespace

namespace {
// In component mode every connected group of polygons becomes a region of its own.
TEST_F(Regions, ComponentModeSplitsRegionsIntoConnectedGroups) {
  rxp({{5, 2}, {5, 3}, {9, 4}, {9, 5}});
  regionTable({{5, "FIRST"}, {9, "SECOND"}});
  REG_SETCMP(Field::of("ZONE"));
  rebuild();
  std::vector<std::pair<int32_t, int32_t>> got;
  for (auto& x : outRxp()) got.push_back({x.region, x.poly});
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}, {2, 4}, {3, 5}}));
  EXPECT_EQ(rings(1), (std::vector<std::set<int32_t>>{{-2, -3}}));
  EXPECT_EQ(rings(2), (std::vector<std::set<int32_t>>{{4}}));
  EXPECT_EQ(rings(3), (std::vector<std::set<int32_t>>{{6}}));
  EXPECT_EQ(row(2).name, "SECOND  ");
  EXPECT_EQ(row(3).name, "SECOND  ");
}
}  // namespace

// The alias table joins groups under the smaller root; ADNODE completes a record with the node
// that follows it, turning a reversed arc round.
TEST(RegionParts, AliasesJoinUnderTheSmallerRootAndRecordsTakeTheirNextNode) {
  REG_ALCRE();
  std::vector<int32_t> c(5);
  for (int32_t i = 1; i <= 4; ++i) REG_ALNEW(c[std::size_t(i)]);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[4], 4);
  int32_t root = 0;
  REG_ALIAS(3, 4, root);
  EXPECT_EQ(root, 3);
  REG_ALIAS(4, 2, root);
  EXPECT_EQ(root, 2);
  for (int32_t k : {2, 3, 4}) {
    REG_ALGET(k, root);
    EXPECT_EQ(root, 2) << k;
  }
  REG_ALGET(1, root);
  EXPECT_EQ(root, 1);
  REG_ALDEL();

  int32_t ch = 0, st = 0;
  MEMCRE(6, ch, st);
  ASSERT_EQ(st, 0);
  std::array<int32_t, 6> forward{1, 7, 10, 0, -1, 5}, reversed{1, -8, 11, 0, -1, 5};
  MEMPUT(ch, 1, forward);
  MEMPUT(ch, 2, reversed);
  ADNODE(ch, 1, 11);
  ADNODE(ch, 2, 12);
  std::array<int32_t, 6> r{};
  MEMGET(ch, 1, r, st);
  EXPECT_EQ(r, (std::array<int32_t, 6>{1, 7, 10, 11, -1, 5}));
  MEMGET(ch, 2, r, st);
  EXPECT_EQ(r, (std::array<int32_t, 6>{1, 8, 12, 11, 1, 5}));
  MEMDEL(ch);
}
