// Tiling schemes: the regular scheme's tiles, nodes, cells and boxes, overlap answers, tile
// locations, damaged and foreign files, the handle table, and the scheme written as a coverage
// (always deleted again, as the archive refuses every registration in this build).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/end.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/recbits.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/vwords.h"
#include "platform/gvbase/wordtext.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dump.h"
#include "platform/gvfeat/pseudoitems.h"
#include "tests/support/gavtest.h"
#include "vaultix/tiling.h"

namespace fs = std::filesystem;

namespace {
// Checks the scheme functions on small schemes written to a temporary directory, mostly over a 100
// by 50 extent whose tile edges are exact in binary. A typical test writes a file with
// Tiling_Default or tilingWriteFile, loads it, compares the answers and releases the scheme, which
// also closes its file before the next one is written. The fixture resets the process state around
// each test because the handle table and the current scheme are global. Refused calls run inside
// endCode, and MessageCapture shows which message they raised.
struct Tiling : ::testing::Test {
  TempDir dir;
  // Built from dir.path(), so dir has to be declared before it.
  InDir in{dir.path()};
  void SetUp() override {
    gvResetProcessState();
    // Fatal messages must not end the test process; the endCode checks below count on getting
    // control back.
    gvSetEndThrows(true);
  }
  void TearDown() override { gvResetProcessState(); }
  std::string file(const char* name = "tiles.ts") { return (dir.path() / name).string(); }
  TilingScheme* load(const std::string& path) {
    // Starts at -1 so that the check proves the loader set 0 itself. The caller owns the scheme
    // and has to release it.
    int32_t error = -1;
    TilingScheme* s = tiling_read_scheme(path.c_str(), error);
    EXPECT_EQ(error, 0);
    return s;
  }
  static std::vector<int32_t> bits(int32_t set) {
    std::vector<int32_t> out;
    // Counting up lists the tiles in ascending order, so a set can be compared with a plain list.
    for (int32_t n = 1; n <= BITLEN(set); ++n)
      if (BITTST(set, n)) out.push_back(n);
    return out;
  }
};
// Twice as wide as high, so the first split runs along x; level 2 gives four tiles of 50 by 25.
const double kExtent[4] = {0, 0, 100, 50};
}  // namespace

TEST_F(Tiling, RegularSchemesHaveTheirTilesNodesAndCells) {
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 0), 0);
  TilingScheme* s = load(file());
  ASSERT_TRUE(s);
  EXPECT_EQ(Tiling_Information(*s, 1), 1);
  EXPECT_EQ(Tiling_Information(*s, 2), 0);
  EXPECT_EQ(s->tileNode, (std::vector<int32_t>{0, 1}));
  char loc[256];
  ASSERT_EQ(tiling_location(*s, 1, loc, sizeof loc), 0);
  // The record holds just tile_1; the directory of the scheme file is put before it.
  EXPECT_EQ(std::string(loc), (dir.path() / "tile_1").string());
  EXPECT_EQ(tiling_location(*s, 2, loc, sizeof loc), 6);
  EXPECT_EQ(tiling_location(*s, 1, loc, 5), 7);
  tiling_release(s);

  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 3), 0);
  s = load(file());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->tiles, 8);
  EXPECT_EQ(s->tileNode, (std::vector<int32_t>{0, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(s->maxNode, 15);
  // Three splits, along x, y and x again, halve x twice and y once.
  EXPECT_EQ(s->cells[0], 4);
  EXPECT_EQ(s->cells[1], 2);
  tiling_release(s);
  // A higher than wide extent splits along y first.
  const double tall[4] = {0, 0, 10, 80};
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", tall, 3), 0);
  s = load(file());
  EXPECT_EQ(s->primary, 1);
  EXPECT_EQ(s->cells[1], 4);
  EXPECT_EQ(s->cells[0], 2);
  tiling_release(s);
}

TEST_F(Tiling, TileBoxesAndOverlaps) {
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 2), 0);
  TilingScheme* s = load(file());
  ASSERT_TRUE(s);
  // These are nodes 4 to 7 in tile order. Tile 3 is node 6, binary 110: the lower half in x, then
  // the upper half in y.
  struct Row {
    int32_t tile;
    double box[4];
  } rows[] = {{1, {50, 25, 100, 50}}, {2, {50, 0, 100, 25}}, {3, {0, 25, 50, 50}}, {4, {0, 0, 50, 25}}};
  for (const Row& r : rows) {
    double b[4];
    ASSERT_EQ(tiling_box(*s, r.tile, b), 0);
    EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>(r.box, r.box + 4)) << r.tile;
  }
  double b[4];
  EXPECT_EQ(tiling_box(*s, 5, b), 6);
  EXPECT_EQ(tiling_box(*s, 0, b), 6);

  const double inside[4] = {60, 30, 70, 40};
  EXPECT_EQ(tiling_overlap(*s, inside), -1);
  const double inFour[4] = {1, 1, 20, 20};
  EXPECT_EQ(tiling_overlap(*s, inFour), -4);
  const double across[4] = {40, 30, 60, 40};
  int32_t set = tiling_overlap(*s, across);
  ASSERT_GT(set, 0);
  // The box crosses the split at x = 50 but stays above y = 25, so just the two upper tiles are
  // met.
  EXPECT_EQ(bits(set), (std::vector<int32_t>{1, 3}));
  // A positive answer is a set the caller must free; the negative tile answers above need no such
  // step.
  bitclsC(set);
  const double outside[4] = {200, 200, 300, 300};
  EXPECT_EQ(tiling_overlap(*s, outside), 0);
  // Covers the whole extent, so tiling_overlap fills the set without a search.
  const double around[4] = {-10, -10, 110, 60};
  set = tiling_overlap(*s, around);
  ASSERT_GT(set, 0);
  EXPECT_EQ(bits(set), (std::vector<int32_t>{1, 2, 3, 4}));
  bitclsC(set);
  tiling_release(s);

  // Level 0: the extent itself is the one tile.
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 0), 0);
  s = load(file());
  // From level 1 on the same box would give a set of tiles instead.
  EXPECT_EQ(tiling_overlap(*s, kExtent), -1);
  tiling_release(s);
}

TEST_F(Tiling, LocationsWithADirectoryAreUsedAsTheyStand) {
  std::vector<int32_t> nodes{2, 3};
  ASSERT_EQ(tilingWriteFile(file().c_str(), kExtent, 1, 3, nodes), 0);
  int32_t words = 0, flags = 0;
  int32_t unit = VopenC(file().c_str(), words, 2, 2, flags);
  ASSERT_GT(unit, 0);
  // The bit set, the empty record and two locations make four records.
  EXPECT_EQ(words, 4);
  std::vector<int32_t> w = chrstrC("/data/tiles/east");
  // Record 4 belongs to tile 2. Its text now has a directory, while tile 1 keeps its bare name.
  ASSERT_EQ(VwritrC(unit, 4, w.data(), static_cast<int32_t>(w.size())), 0);
  ASSERT_EQ(VcloseC(unit), 0);
  TilingScheme* s = load(file());
  char loc[256];
  ASSERT_EQ(tiling_location(*s, 1, loc, sizeof loc), 0);
  EXPECT_EQ(std::string(loc), (dir.path() / "tile_1").string());
  ASSERT_EQ(tiling_location(*s, 2, loc, sizeof loc), 0);
  EXPECT_EQ(std::string(loc), "/data/tiles/east");
  tiling_release(s);
}

TEST_F(Tiling, FilesThatAreNoSchemesAreRefused) {
  int32_t error = 0;
  EXPECT_EQ(tiling_read_scheme(file("none").c_str(), error), nullptr);
  EXPECT_EQ(error, 2);
  // A word file and a record file of another type.
  int32_t u = VcreatC(file("words").c_str(), 0, 2, 1, 2, 0);
  int32_t w[3] = {1, 2, 3};
  VwritrC(u, 1, w, 3);
  VcloseC(u);
  EXPECT_EQ(tiling_read_scheme(file("words").c_str(), error), nullptr);
  EXPECT_EQ(error, 3);
  u = VcreatC(file("other").c_str(), 4711, 2, 1, 2, 0);
  VheadwC(u, w, 3);
  VcloseC(u);
  EXPECT_EQ(tiling_read_scheme(file("other").c_str(), error), nullptr);
  EXPECT_EQ(error, 3);
  // A scheme without its tile bit set.
  u = VcreatC(file("nobits").c_str(), kTilingType, 2, 1, 2, 0);
  // All zeros give a largest node of 0, which is refused before the bit set is looked for; hence
  // error 3 and not 4.
  int32_t header[10] = {};
  VheadwC(u, header, 10);
  VcloseC(u);
  EXPECT_EQ(tiling_read_scheme(file("nobits").c_str(), error), nullptr);
  EXPECT_EQ(error, 3) << "a largest node of 0 is no scheme";
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 1), 0);
  // w merely takes what VopenC returns. w[0] becomes 4, as words did above for two tiles, and that
  // is the value the next line writes.
  u = VopenC(file().c_str(), w[0], 2, 2, w[1]);
  VwritrC(u, 1, w, 1);  // a bit count that its words do not hold
  VcloseC(u);
  EXPECT_EQ(tiling_read_scheme(file().c_str(), error), nullptr);
  EXPECT_EQ(error, 4);
  // A truncated file.
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 2), 0);
  // Error 3 rather than 2 means that the open succeeded and the header check turned the file down.
  fs::resize_file(file(), fs::file_size(file()) - 8);
  EXPECT_EQ(tiling_read_scheme(file().c_str(), error), nullptr);
  EXPECT_EQ(error, 3);
}

TEST_F(Tiling, TheRegularSchemeRefusesBlankLocationsEmptyExtentsAndIllegalLevels) {
  MessageCapture cap;
  // One extent is reversed in x, the next in y, so each half of the extent check is hit alone.
  const double flipped[4] = {100, 0, 0, 50};
  const double low[4] = {0, 50, 100, 0};
  EXPECT_EQ(endCode([&] { Tiling_Default(file().c_str(), "  ", kExtent, 1); }), 0);
  EXPECT_TRUE(cap.has("Blank location.")) << cap.text();
  EXPECT_EQ(endCode([&] { Tiling_Default(file().c_str(), "lib", flipped, 1); }), 0);
  EXPECT_EQ(endCode([&] { Tiling_Default(file().c_str(), "lib", low, 1); }), 0);
  EXPECT_TRUE(cap.has("Empty Extent.")) << cap.text();
  // An extent that is not a number would make a scheme file no loader takes.
  const double nan = std::nan("");
  const double unknown[4] = {0, 0, nan, 50};
  // Without this the message of the calls above would satisfy the next check.
  cap.clear();
  EXPECT_EQ(endCode([&] { Tiling_Default(file().c_str(), "lib", unknown, 1); }), 0);
  EXPECT_TRUE(cap.has("Empty Extent.")) << cap.text();
  EXPECT_EQ(endCode([&] { Tiling_Default(file().c_str(), "lib", kExtent, 22); }), 0);
  EXPECT_EQ(endCode([&] { Tiling_Default(file().c_str(), "lib", kExtent, -1); }), 0);
  EXPECT_TRUE(cap.has("Illegal level.")) << cap.text();
  // The arguments are checked before the file is created, so refused calls leave nothing behind.
  EXPECT_FALSE(fs::exists(file()));
  // A file that cannot be created is an ordinary result of 1, not a fatal message.
  EXPECT_EQ(Tiling_Default("/nonexistent/dir/tiles.ts", "lib", kExtent, 1), 1);
}

TEST_F(Tiling, HandlesAndTheCurrentScheme) {
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 2), 0);
  std::vector<int32_t> handles;
  // Each open takes the lowest free slot, so the numbers come in order until the table is full.
  // The same file is open in all 100 at once.
  for (int i = 0; i < 100; ++i) {
    int32_t h = -1, st = -9;
    TILING_OPEN_F(h, Field::of(file()), st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(h, i);
    handles.push_back(h);
  }
  int32_t h = -1, st = -9;
  TILING_OPEN_F(h, Field::of(file()), st);
  EXPECT_EQ(st, -4);
  EXPECT_EQ(h, -1) << "nothing is loaded";
  TILING_CLOSE_F(handles[7]);
  // A failed open must leave slot 7 free, which the next open proves by getting 7.
  TILING_OPEN_F(h, Field::of(file("none")), st);
  EXPECT_EQ(st, -1);
  TILING_OPEN_F(h, Field::of(file()), st);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(TILING_INFO_F(h, 1), 4);
  std::array<double, 4> box{};
  TILING_TILEBOX_F(h, 4, box, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(box, (std::array<double, 4>{0, 0, 50, 25}));
  Chars<256> loc;
  TILING_TILELOCATION_F(h, 2, loc, st);
  EXPECT_EQ(loc.str(), (dir.path() / "tile_2").string());
  int32_t result = 0;
  const std::array<double, 4> in1{60, 30, 70, 40};
  EXPECT_EQ(TILING_OVERLAPBOX_F(h, in1, result), -1);
  std::array<double, 4> ext{};
  TILING_EXTENT_F(h, ext);
  EXPECT_EQ(ext, (std::array<double, 4>{0, 0, 100, 50}));
  // Handle 7 was opened again above, so each close finds a live handle.
  for (int32_t k : handles) TILING_CLOSE_F(k);
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { TILING_INFO_F(7, 1); }), 0);
  EXPECT_TRUE(cap.has("Bad tiling handle 7.")) << cap.text();
  EXPECT_EQ(endCode([&] { TILING_CLOSE_F(100); }), 0);

  EXPECT_EQ(tiling_info(0), 0);
  EXPECT_EQ(endCode([&] { tiling_info(1); }), 0);
  EXPECT_TRUE(cap.has("No tiling scheme currently loaded.")) << cap.text();
  EXPECT_EQ(tiling_load(file("none").c_str()), -1);
  ASSERT_EQ(tiling_load(file().c_str()), 0);
  EXPECT_EQ(tiling_info(0), 1);
  EXPECT_EQ(tiling_info(2), 2);
  double b[4];
  EXPECT_EQ(tiling_tile_box(1, b), 0);
  EXPECT_EQ(b[0], 50);
  EXPECT_EQ(tiling_tile_box(9, b), -1);
  // Eight bytes are too few for the full path; -2 stands for result 7 of tiling_location.
  char text[8];
  EXPECT_EQ(tiling_tile_location(1, text, sizeof text), -2);
  tiling_unload();
  EXPECT_EQ(tiling_info(0), 0);
}

TEST_F(Tiling, TheSchemeAsACoverageIsDeletedWhenTheArchiveRefusesIt) {
  ASSERT_EQ(Tiling_Default(file().c_str(), "lib", kExtent, 2), 0);
  ASSERT_EQ(tiling_load(file().c_str()), 0);
  EXPECT_EQ(tiling_2_cover("tilecov"), -1);
  EXPECT_EQ(cexistC("tilecov"), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "tilecov"));
  // What it writes before the registration: one boundary arc and one label per tile, and the
  // tiles' names and locations in the polygon attribute table.
  double smallest = 0;
  // tilingMakeCover is called directly because tiling_2_cover deletes its work when the
  // registration is refused.
  TilingScheme* s = load(file());
  ASSERT_EQ(tilingMakeCover(*s, "tilecov", smallest), 0);
  tiling_release(s);
  EXPECT_EQ(smallest, 25);
  std::string out;
  ASSERT_EQ(gvDumpCoverage((dir.path() / "tilecov").string(), out), 0);
  // Tile 4 spans 0 to 50 in x and 0 to 25 in y, so its label sits at the centre, 25 and 12.5.
  for (const std::string& part : {std::string("boundary 0 0 100 50"), std::string("arcs 4"), std::string("labels 4"),
                                   std::string("label 4 id 4 polygon 0 at 25 12.5 box 1 0 0 0"),
                                   "row 4: TILECOV#=4 TILECOV-ID=4 TILE-NAME=tile_4 LOCATION=" +
                                       (dir.path() / "tile_4").string()})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  // The ring of tile 4, clockwise from the lower left corner and closed by repeating it.
  EXPECT_NE(out.find("    0 0\n    0 25\n    50 25\n    50 0\n    0 0\n"), std::string::npos) << out;
  // Every boundary carries the user number of the "$hidden" pseudo item.
  const auto hidden = static_cast<int32_t>(tblpivC(tblpieC("$hidden") - 5000));
  for (int arc = 1; arc <= 4; ++arc)
    EXPECT_NE(out.find("  arc " + std::to_string(arc) + " id " + std::to_string(hidden) + " "), std::string::npos) << out;
}
