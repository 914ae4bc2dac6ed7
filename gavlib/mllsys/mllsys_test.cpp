// Map libraries made through the feature library under a test GAVHOME: the table of libraries,
// a library's layers, the layer walk and archive library paths.
#include "gavlib/mllsys/mllsys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabletest.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary GAVHOME, so installed tables and definition files are not seen.
// The previous value is put back afterwards; an empty oldHome stands for a variable that was not
// set.
struct MllTest : ::testing::Test {
  TempDir home;
  std::string oldHome, lib;
  void SetUp() override {
    gvResetProcessState();
    gvfeatReset();
    // Lets the fatal end of a routine come back to the test, where endCode picks it up.
    gvSetEndThrows(true);
    if (const char* h = getenv("GAVHOME")) oldHome = h;
    setenv("GAVHOME", home.path().c_str(), 1);
    lib = home.file("libs/roads");
    // A library is a workspace: its tables live in its TABLO directory.
    fs::create_directories(lib + "/tablo");
  }
  void TearDown() override {
    // Closes a walk that a failed assertion may have left open, while the directory still exists:
    // home is a member and is removed only after TearDown.
    MLLEND();
    if (oldHome.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", oldHome.c_str(), 1);
    gvfeatReset();
    gvResetProcessState();
  }
  void libraries() {
    // The stored names differ in case, so that the lookups below must fold both sides.
    addRows(home.file("tablo"), "LIBRARIES", "GAV", {{"NAME", 32}, {"LOCATION", 128}},
            {{"Parcels", home.file("libs/parcels")}, {"roads", lib}});
  }
  void layers() {
    // The rows cover a plain name, a name whose host form differs, and one that is not asked for.
    // The hyphenated coverage is created below as "main_cov", the name under which a host-form
    // match looks for it.
    addRows(lib, "layers", "gav", {{"NAME", 16}, {"COVERAGE", 32}},
            {{"MAIN", "main"}, {"MAIN-ROADS", "MAIN-COV"}, {"POINTS", "pts"}, {"EMPTY", "none"}});
    coverageWith(lib + "/main", {1, 3});
    coverageWith(lib + "/main_cov", {2});
    coverageWith(lib + "/pts", {3});
  }
};

TEST_F(MllTest, LibrariesIgnoreCase) {
  libraries();
  Chars<128> path;
  int32_t st = 9;
  LDREAD(Field::of("parcels"), path, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(path.str(), home.file("libs/parcels"));
  LDREAD(Field::of("ROADS"), path, st);
  EXPECT_EQ(st, 0);
  LDREAD(Field::of("rivers"), path, st);
  EXPECT_EQ(st, -2);
  // Without the directory the table cannot be opened, which must give -1 and a message instead of
  // the -2 of an unknown name.
  fs::remove_all(home.file("tablo"));
  MessageCapture cap;
  LDREAD(Field::of("roads"), path, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Cannot open LIBRARIES")) << cap.text();
}

TEST_F(MllTest, IllegalOpenCodeIsFatal) {
  int32_t h = 0, n = 0, t = 0, st = 0;
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { MLOPEN(Field::of(lib), 3, h, n, t, st); }), 0);
  EXPECT_TRUE(cap.has("Illegal code"));
}

TEST_F(MllTest, LayerWalk) {
  layers();
  // The order differs from the table's on purpose: the results are expected in table order.
  // "MAIN_ROADS" fits the stored "MAIN-ROADS" only through its host form.
  Chars<16> names[3] = {Chars<16>("points"), Chars<16>("MAIN_ROADS"), Chars<16>("main")};
  std::string wanted;
  // All 16 characters of each name are taken, padding included, since the walk finds names by
  // fixed width.
  for (auto& n : names) wanted += std::string(n.data(), 16);
  int32_t st = 0;
  MLLSTA(Field::of(lib), Field::of(wanted), 16, 3, st);
  ASSERT_EQ(st, 0);
  struct Row {
    std::string layer, coverage;
    int32_t code;
  };
  std::vector<Row> got;
  for (;;) {
    Chars<16> layer;
    Chars<32> cov;
    int32_t code = -1, end = 0;
    MLLNXT(layer, cov, code, end);
    if (end) break;
    got.push_back({layer.str(), cov.str(), code});
  }
  // The number of rows is asserted before they are indexed below.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].layer + "|" + got[0].coverage, "MAIN|main");
  EXPECT_EQ(got[0].code, 5) << "classes 1 and 3";
  EXPECT_EQ(got[1].layer + "|" + got[1].coverage, "main_roads|main_cov") << "a host-form match";
  EXPECT_EQ(got[1].code, 2);
  // Class 3 alone: 0 * 3 / 2 + 1 = 1.
  EXPECT_EQ(got[2].code, 1);
  // An empty wanted list ends at once; a second start closes the first walk's table.
  MLLSTA(Field::of(lib), Field::of(""), 16, 0, st);
  MLLSTA(Field::of(lib), Field::of(""), 16, 0, st);
  Chars<16> layer;
  Chars<32> cov;
  int32_t code = 0, end = 0;
  MLLNXT(layer, cov, code, end);
  EXPECT_EQ(end, 1);
  MLLEND();
}

TEST_F(MllTest, TooManyWantedNames) {
  layers();
  std::string wanted;
  // Fills the 500 allowed places with names that no layer has. "X" and a number padded to 15 make
  // exactly 16 characters, with the 17th byte for the terminator.
  for (int i = 0; i < 500; ++i) {
    char name[17];
    std::snprintf(name, sizeof name, "X%-15d", i);
    wanted.append(name, 16);
  }
  // MAIN does exist in the table, so the walk would find it if the list were not cut before this
  // name.
  wanted += std::string(Chars<16>("MAIN").data(), 16);
  MessageCapture cap;
  int32_t st = 0;
  MLLSTA(Field::of(lib), Field::of(wanted), 16, 501, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.has("501 layers exceeds the allowed maximum of 500"));
  EXPECT_TRUE(cap.has("Only the first 500 will be processed"));
  Chars<16> layer;
  Chars<32> cov;
  int32_t code = 0, end = 0;
  MLLNXT(layer, cov, code, end);
  EXPECT_EQ(end, 1) << "the 501st name is never matched";
}

TEST_F(MllTest, ArchiveLibraryPaths) {
  fs::create_directories(home.path() / "vaultix");
  // These three lines are the least a definition file needs to be accepted.
  writeLines(home.path() / "vaultix" / "landdb", {"LOCATION /archive/land", "NODE n", "DATABASE# 4"});
  char path[256];
  struct Case {
    const char* name;
    int32_t status;
    const char* path;
  } cases[] = {
      {"landdb.parcels", 0, "/archive/land/parcels"}, {".LandDB.Parcels", 0, "/archive/land/parcels"},
      {"landdb.a.b", 0, "/archive/land/a.b"},          {"landdb", -1, ""},
      {"other.parcels", -2, ""},                       {"landdb.", -1, ""},
      {"landdb.../etc", -1, ""},                        {"landdb./etc", -1, ""},        {"landdb.a/../../b", -1, ""},
  };
  // A path that does not fit is refused, never cut to another directory's name.
  EXPECT_EQ(vx_library_path("landdb.parcels", path, 21), -3);
  // The path has 21 characters and needs 22 bytes with its terminator, so 21 is the largest size
  // that fails and 22 the smallest that works.
  EXPECT_STREQ(path, "");
  EXPECT_EQ(vx_library_path("landdb.parcels", path, 22), 0);
  for (const Case& c : cases) {
    // Clears the buffer so that a path from the previous case cannot satisfy this one.
    path[0] = '\0';
    EXPECT_EQ(vx_library_path(c.name, path, 256), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_STREQ(path, c.path);
    }
  }
  Chars<64> out("unchanged");
  int32_t st = 0;
  VXLBPT(Field::of("landdb"), out, st);
  EXPECT_EQ(st, -1);
  // The name has no dot, so the conversion fails and the field must not be written.
  EXPECT_EQ(out.str(), "unchanged");
  int32_t z = 5;
  ZERINT(z);
  EXPECT_EQ(z, 0);
}

}  // namespace
