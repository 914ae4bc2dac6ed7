// vdxconvert run as a user runs it: through gavexec, on a workspace built by the fixture.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/vdx/vdxfixture.h"

namespace fs = std::filesystem;

namespace {
const std::string kExpected = std::string(GAV_SOURCE_DIR) + "/tests/vdx/expected/covvdx/";

void buildWorkspace(const std::string& ws) { ASSERT_TRUE(vdxFixSample(ws)); }
}  // namespace

TEST(VdxconvertRun, CoveragesToVdxWritesTheFileSet) {
  // "COVER" selects this direction, in any case.
  for (const char* word : {"COVER", "cover"}) {
    TempDir d;
    buildWorkspace(d.file("ws"));
    fs::create_directories(d.path() / "out");
    RunResult r = gavexec({"vdxconvert", word, "ws", "out/any.abc"}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(hasLine(r.output, "Conversion was successful.")) << r.output;
    for (const char* f : {"abc.menus", "abc.border", "abc.rivers.l", "abc.roadsm.l", "abc.roadsm.a"})
      EXPECT_EQ(vdxFixRead(d.file("out/" + std::string(f))), vdxFixRead(kExpected + f)) << word << " " << f;
  }
}

TEST(VdxconvertRun, FailuresEndWithErrors) {
  TempDir d;
  fs::create_directories(d.path() / "plain");
  RunResult r = gavexec({"vdxconvert", "COVER", "plain", "out.set"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find(" Cannot open workspace plain."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ERRORS during conversion."), std::string::npos) << r.output;

  // The VDX direction: the first name is the VDX file. A failed run leaves no new workspace.
  r = gavexec({"vdxconvert", "VDX", "in.set", "newws"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find("ERRORS during conversion."), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(d.path() / "newws"));

  // A damaged label table is an error, not a missing table: no run "successful" without labels.
  buildWorkspace(d.file("ws"));
  ASSERT_TRUE(vdxFixCutTable(d.file("ws"), "ROADSMAIN.ACODE"));
  r = gavexec({"vdxconvert", "COVER", "ws", "damaged.abc"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find(" Cannot open TABLO file ROADSMAIN.ACODE."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ERRORS during conversion."), std::string::npos) << r.output;
  EXPECT_FALSE(hasLine(r.output, "Conversion was successful.")) << r.output;

  // Projected coordinates without a BORDER coverage do not fit the arc file's fields: an error
  // naming the file, the field and the value, and no part of the set is left.
  vdxFixWorkspace(d.file("utm"));
  ASSERT_TRUE(vdxFixCover(d.file("utm"), {"ROADS", {{1, {500000, 4000000, 500100, 4000100}}}, {}, {}, {}}));
  fs::create_directories(d.path() / "utmout");
  r = gavexec({"vdxconvert", "COVER", "utm", "utmout/any.abc"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "utmout/abc.roads.l: value 4000.000 does not fit field y (F7.3).")) << r.output;
  EXPECT_NE(r.output.find("ERRORS during conversion."), std::string::npos) << r.output;
  EXPECT_FALSE(hasLine(r.output, "Conversion was successful.")) << r.output;
  EXPECT_TRUE(fs::is_empty(d.path() / "utmout"));

  r = gavexec({"vdxconvert", "COVER"}, d.path());
  EXPECT_NE(r.exit, 0);
}
