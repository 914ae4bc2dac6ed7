// Adaptive tiling over weighted label points of a small coverage: far points apart, close
// points merged, one label, a limit at the total weight, the depth limit, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/gvbase/end.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"
#include "vaultix/adaptive.h"
#include "vaultix/tiling.h"

namespace {
struct Adaptive : ::testing::Test {
  TempDir dir;
  InDir in{dir.path()};
  void SetUp() override {
    gvResetProcessState();
    gvSetEndThrows(true);
  }
  void TearDown() override { gvResetProcessState(); }
  struct Pt {
    double x, y, weight;
  };
  // A coverage of labels 1.. with the item WEIGHT in its polygon attribute table.
  void coverage(const char* name, const std::vector<Pt>& pts) {
    int32_t st = 0, labels = 0, table = 0;
    CCREAT(Field::of(name), st);
    ASSERT_EQ(st, 0);
    LABCRE(labels, Field::of(name), 1, 1, st);
    TBLCAT(table, Field::of(name), 3, Field::of(""), 0, st);
    ASSERT_EQ(st, 0);
    TBLADI(table, 0, Field::of("WEIGHT"), Field::of(""), Field::of(""), kTblFloat, 8, 12, 3, 4, 0, -1, -1, -1, -1, 0, st);
    ASSERT_EQ(st, 0);
    TblItem w;
    int32_t e = 0;
    TBLEXI(table, Field::of("WEIGHT"), w, e);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      LabelRecord lab;
      lab.id = static_cast<int32_t>(i + 1);
      lab.x = pts[i].x;
      lab.y = pts[i].y;
      int32_t rec = 0;
      LABWT(labels, rec, lab);
      std::vector<char> row(64, ' ');
      TBLIBF(table, row, 64, st);
      TBLENC(w, pts[i].weight, Field::of(""), 0, 64, row, st);
      TBLPUT(table, lab.id, row, st);
    }
    LABCLS(labels);
    TBLCLS(table);
  }
  std::vector<int32_t> tiles(const std::string& file) {
    int32_t error = 0;
    TilingScheme* s = tiling_read_scheme(file.c_str(), error);
    EXPECT_TRUE(s) << error;
    if (!s) return {};
    std::vector<int32_t> nodes(s->tileNode.begin() + 1, s->tileNode.end());
    level_ = s->level;
    tiling_release(s);
    return nodes;
  }
  int32_t level_ = 0;
};
const double kExtent[4] = {0, 0, 100, 50};
}  // namespace

TEST_F(Adaptive, TilesFollowThePoints) {
  struct Row {
    const char* name;
    std::vector<Pt> points;
    double limit;
    std::vector<int32_t> nodes;
  } rows[] = {
      {"far", {{10, 10, 5}, {90, 40, 5}}, 6, {2, 3}},
      {"close", {{10, 10, 5}, {10.05, 10.02, 5}}, 6, {1}},
      {"one", {{10, 10, 50}}, 1, {1}},
      {"heavy", {{10, 10, 5}, {90, 40, 5}, {60, 20, 5}}, 15, {1}},
      // Two points in the lower-left quarter: the empty halves on the way become tiles too.
      {"corner", {{10, 10, 1}, {40, 20, 1}}, 1, {2, 6, 14, 15}},
      // Weights beyond 32 bits count as the largest 32-bit weight, and two of them merged
      // weigh their sum: nothing wraps around.
      {"huge", {{10, 10, 3e9}, {10.01, 10.01, 3e9}, {90, 40, 3e9}}, 5e9, {2, 3}},
      {"merged", {{10, 10, 3e9}, {10.01, 10.01, 3e9}, {10.02, 10.02, -3e9}}, 1, {1}},
  };
  for (const Row& r : rows) {
    coverage(r.name, r.points);
    std::string file = (dir.path() / (std::string(r.name) + ".ts")).string();
    ASSERT_EQ(Tiling_Adaptive(file.c_str(), "lib", r.name, "WEIGHT", r.limit, kExtent), 0) << r.name;
    EXPECT_EQ(tiles(file), r.nodes) << r.name;
  }
}

TEST_F(Adaptive, SplittingStopsAtDepthTwenty) {
  coverage("deep", {{10, 10, 1}, {10 + 1e-9, 10 + 1e-9, 1}, {10.2, 10.1, 1}});
  std::string file = (dir.path() / "deep.ts").string();
  ASSERT_EQ(Tiling_Adaptive(file.c_str(), "lib", "deep", "WEIGHT", 0.5, kExtent), 0);
  std::vector<int32_t> nodes = tiles(file);
  ASSERT_FALSE(nodes.empty());
  EXPECT_LT(nodes.back(), 1 << 21);
  EXPECT_LE(level_, 20);
}

TEST_F(Adaptive, FailuresGiveTheirCodes) {
  std::string file = (dir.path() / "x.ts").string();
  EXPECT_EQ(Tiling_Adaptive(file.c_str(), "lib", "nosuch", "WEIGHT", 1, kExtent), 2);
  coverage("c", {{10, 10, 1}});
  EXPECT_EQ(Tiling_Adaptive(file.c_str(), "lib", "c", "NOITEM", 1, kExtent), 9);
  EXPECT_EQ(Tiling_Adaptive("/nonexistent/x.ts", "lib", "c", "WEIGHT", 1, kExtent), 1);
  // An extent that is not ordered would be written as a scheme that no loader takes.
  const double flipped[4] = {100, 0, 0, 50};
  EXPECT_EQ(Tiling_Adaptive(file.c_str(), "lib", "c", "WEIGHT", 1, flipped), 1);
  EXPECT_FALSE(std::filesystem::exists(file));
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { Tiling_Adaptive(file.c_str(), " ", "c", "WEIGHT", 1, kExtent); }), 0);
  EXPECT_TRUE(cap.has("Blank location.")) << cap.text();
}
