// dimeconvert run as a user runs it: through gavexec, DIME files made by the fixture, the
// coverage read back with gvdump, and the round trip DIME to coverage to DIME after the user's
// join of the ACODE rows into the AAT and address table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/dimeconvert/dimeconvert.h"
#include "platform/gvfeat/coverage.h"
#include "tests/dime/dimefixture.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

bool has(const RunResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

// A full record in the form the writer gives: left-justified texts, zero-filled numbers, every
// template field filled, column 29 blank or "9".
std::string record(const std::string& street, const std::string& key, bool geographic, char mark,
                   const std::string& nodes, const std::string& addresses, const std::string& other) {
  std::vector<std::pair<int32_t, std::string>> f = {
      {1, "N "}, {3, street}, {23, "AVE "}, {27, "W "}, {29, std::string(1, mark)},
      {30, "TRACT1BLOCK2" + other}, {57, addresses}, {81, "CITY01" + other + "PLACE9"}, {123, nodes},
      {131, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" + other}, {259, "X" + other}, {271, "  free text, leading blanks"}};
  // The other mode's columns stay blank: they are a character field to the writer, which would
  // give their right-justified numbers back left-justified.
  f.push_back({geographic ? 205 : 231, key});
  return dimeLine(f);
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(DimeconvertRun, RoundTripKeepsGeometryAndAttributes) {
  for (bool geo : {true, false}) {
    SCOPED_TRACE(geo ? "geographic" : "plane");
    TempDir d;
    auto key = [&](int32_t a, int32_t b, int32_t c, int32_t e) {
      return geo ? dimeGeoKey(a, b, c, e) : dimePlaneKey(a - 400000, b, c, -(e / 10));
    };
    std::string k1 = key(340123, 1171234, 340200, 1171300), k2 = key(351111, 1182222, 352222, 1183333),
                k3 = key(330001, 1160001, 330002, 1160002);
    std::vector<std::string> kept = {
        record("ALPHA", k1, geo, ' ', "00172345", "000100000198000101000199", "A"),
        // The same segment under a second name: a repeat, marked "9".
        record("BETA", k1, geo, '9', "00172345", "000200000298000201000299", "A"),
        record("GAMMA", k2, geo, ' ', "99990001", "001000001098001001001099", "B"),
        record("DELTA", k3, geo, ' ', "01230456", "                        ", "C"),
    };
    std::vector<std::string> input = kept;
    input.push_back(record("ZERO", key(340123, 0, 340200, 1171300), geo, ' ', "00010002", "", "Z"));
    input.push_back("A SHORT LINE");
    writeLines(d.path() / "in.dime", input);
    std::string mode = geo ? "1" : "0";

    RunResult r = gavexec({"dimeconvert", "2", "streets", "in.dime", mode}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r, "6  DIME records were read")) << r.output;
    EXPECT_TRUE(has(r, "3  ARC records were written")) << r.output;
    EXPECT_TRUE(has(r, "4  ACODE records were written")) << r.output;
    RunResult dump = runProgram(binPath("gvdump"), {"coverage", "streets"}, d.path());
    ASSERT_EQ(dump.exit, 0) << dump.output;
    // Records reach the coverage in descending key order; the repeat shares arc 2.
    if (geo)
      EXPECT_NE(dump.output.find("arc 2 id 2 nodes 0 0 polygons 0 0 points 2\n    -117.1234 34.0123\n    -117.13 34.02\n"),
                std::string::npos) << dump.output;
    else
      EXPECT_NE(dump.output.find("arc 2 id 2 nodes 0 0 polygons 0 0 points 2\n    1171234 -59877\n    -117130 340200\n"),
                std::string::npos) << dump.output;

    {
      InDir in(d.path());
      ASSERT_TRUE(dimeJoinAttributes("streets"));
      gvfeatCloseAll();
    }
    r = gavexec({"dimeconvert", "1", "streets", "out.dime", mode}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r, "3 Arcs were read")) << r.output;
    EXPECT_TRUE(has(r, "4 DIME records were written")) << r.output;
    std::vector<std::string> out = dimeLines((d.path() / "out.dime").string());
    EXPECT_EQ(sorted(out), sorted(kept));
  }
}

TEST(DimeconvertRun, RefusedActionAndMissingTemplateEndWithError) {
  TempDir d;
  writeLines(d.path() / "in.dime", {record("ALPHA", dimePlaneKey(1, 2, 3, 4), false, ' ', "00010002", "", "A")});
  for (const char* action : {"0", "3"}) {
    RunResult r = gavexec({"dimeconvert", action, "streets", "in.dime", "1"}, d.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_TRUE(has(r, "Invalid action code (DIMECONVERT)")) << r.output;
  }
  TempDir empty;
  std::map<std::string, std::string> home{{"GAVHOME", empty.path().string()}};
  RunResult r = gavexec({"dimeconvert", "2", "streets", "in.dime"}, d.path(), home);
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r, "ERROR Cannot open template for ACODE")) << r.output;
  EXPECT_FALSE(fs::exists(d.path() / "streets"));
  // With the template the conversion runs; then the coverage back without it.
  r = gavexec({"dimeconvert", "2", "streets", "in.dime"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  r = gavexec({"dimeconvert", "1", "streets", "out.dime"}, d.path(), home);
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r, " ERROR Someone has altered DIME template")) << r.output;
  r = gavexec({"dimeconvert", "2", "other", "missing.dime"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r, "Cannot open DIME file")) << r.output;
}

TEST(DimeconvertRun, DamagedRecordIsReportedAndTheRestConverted) {
  TempDir d;
  std::string good = record("ALPHA", dimePlaneKey(1, 2, 3, 4), false, ' ', "00010002", "", "A");
  std::string damaged = good;
  damaged.replace(230, 7, "  1?3  ");
  std::string binary = std::string("\x01\x02\xff", 3) + std::string(400, '\xfe');
  writeLines(d.path() / "in.dime", {damaged, good, binary});
  RunResult r = gavexec({"dimeconvert", "2", "streets", "in.dime", "0"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "DIME record dropped, its coordinates are not numbers:   1?3  ")) << r.output;
  EXPECT_TRUE(has(r, "3  DIME records were read")) << r.output;
  EXPECT_TRUE(has(r, "1  ARC records were written")) << r.output;
}

TEST(DimeconvertRun, HelpListsTheArguments) {
  TempDir d;
  RunResult r = gavexec({"dimeconvert", "--help"}, d.path());
  EXPECT_TRUE(has(r, "action")) << r.output;
  EXPECT_TRUE(has(r, "DIME file")) << r.output;
}

TEST(DimeTemplate, TheInstallationsTableIsTheFixturesItemList) {
  int32_t h = 0, reclen = 0, st = 0;
  dimeOpenTemplate(h, reclen, st);
  ASSERT_EQ(st, 0) << "GAVHOME=" << (std::getenv("GAVHOME") ? std::getenv("GAVHOME") : "");
  EXPECT_EQ(reclen, 300);
  const auto& items = dimeDefItems();
  ASSERT_EQ(items.size(), 56u);
  EXPECT_STREQ(items[55].name, "COMMENT");
  auto defs = gvTableItems(h);
  ASSERT_EQ(defs.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(defs[i].name, items[i].name);
    EXPECT_EQ(defs[i].start, items[i].first) << items[i].name;
    EXPECT_EQ(defs[i].width, items[i].width) << items[i].name;
    EXPECT_EQ(defs[i].type, kTblChar) << items[i].name;
  }
  TBLCLS(h);
}
