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

// A file that ends inside a record (no line end after a record short of 300 characters) was
// cut: its last record would give an arc with cut coordinates, or none at all. The run fails,
// names the file and the cut, and makes nothing; an earlier coverage and its tables stay as
// they were. Short lines with their line ends, CR LF files and a last full record without its
// line end are whole files.
TEST(DimeconvertRun, AFileCutShortIsRefusedAndNothingIsMade) {
  // Five segments (1000,100)-(1005,108), (1005,100)-(1010,108) ...; 301 bytes a record.
  std::string whole, crlf, trimmed;
  for (int32_t i = 0; i < 5; ++i) {
    std::string r = record("STREET" + std::to_string(i), dimePlaneKey(100, 1000 + 5 * i, 108, 1005 + 5 * i),
                           false, ' ', "00010002", "", "A");
    ASSERT_EQ(r.size(), 300u);
    whole += r + "\n";
    crlf += r + "\r\n";
    trimmed += r.substr(0, r.find_last_not_of(' ') + 1) + "\n";
  }
  ASSERT_LT(trimmed.size(), whole.size());
  struct Case {
    const char* what;
    std::string text;
    int records;       // records converted, or -1: the run fails
    std::string last;  // the failure's last line
  } cases[] = {
      // Record 3 ends in column 256, inside its last x ("   1015" read as 10).
      {"inside a coordinate", whole.substr(0, 2 * 301 + 256), -1,
       "Error: in.dime is cut short: its record 3 holds only 256 of the 300 characters of a DIME record"},
      // Record 3 keeps no coordinates: it would have been dropped without a word.
      {"before the coordinates", whole.substr(0, 2 * 301 + 98), -1,
       "Error: in.dime is cut short: its record 3 holds only 98 of the 300 characters of a DIME record"},
      {"inside the first record", whole.substr(0, 120), -1,
       "Error: in.dime is cut short: its record 1 holds only 120 of the 300 characters of a DIME record"},
      {"a CR LF file inside its last record", crlf.substr(0, 4 * 302 + 297), -1,
       "Error: in.dime is cut short: its record 5 holds only 297 of the 300 characters of a DIME record"},
      {"the whole file", whole, 5, ""},
      {"the whole file in CR LF", crlf, 5, ""},
      {"a CR LF file without its last LF", crlf.substr(0, crlf.size() - 1), 5, ""},
      {"after a full record without its line end", whole.substr(0, 2 * 301 + 300), 3, ""},
      {"trailing blanks trimmed, every line with its line end", trimmed, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::ofstream(d.path() / "in.dime", std::ios::binary) << c.text;
    RunResult r = gavexec({"dimeconvert", "2", "streets", "in.dime", "0"}, d.path());
    if (c.records < 0) {
      EXPECT_EQ(r.exit, 1) << r.output;
      EXPECT_TRUE(hasLine(r.output, "ERROR DIME file cut short; no coverage was made")) << r.output;
      EXPECT_EQ(lastLine(r.output), c.last) << r.output;
      // Nothing was made: no coverage, no TABLO directory, no journal.
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(d.path())) left.push_back(e.path().filename().string());
      EXPECT_EQ(sorted(left), (std::vector<std::string>{".gav", "in.dime"}));
    } else {
      ASSERT_EQ(r.exit, 0) << r.output;
      std::string n = std::to_string(c.records);
      EXPECT_TRUE(has(r, n + "  DIME records were read")) << r.output;
      EXPECT_TRUE(has(r, n + "  ARC records were written")) << r.output;
      EXPECT_TRUE(has(r, n + "  ACODE records were written")) << r.output;
      RunResult dump = runProgram(binPath("gvdump"), {"coverage", "streets"}, d.path());
      ASSERT_EQ(dump.exit, 0) << dump.output;
      // The segment last in key order keeps its whole coordinates.
      EXPECT_TRUE(has(dump.output, "    1000 100\n    1005 108\n")) << dump.output;
    }
  }

  // Beside a coverage made before: it and its tables stay, nothing of the cut run is added.
  TempDir d;
  std::ofstream(d.path() / "in.dime", std::ios::binary) << whole;
  std::ofstream(d.path() / "cut.dime", std::ios::binary) << whole.substr(0, 2 * 301 + 256);
  ASSERT_EQ(gavexec({"dimeconvert", "2", "kept", "in.dime", "0"}, d.path()).exit, 0);
  auto dumps = [&] {
    return runProgram(binPath("gvdump"), {"coverage", "kept"}, d.path()).output +
           runProgram(binPath("gvdump"), {"table", "tablo", "KEPT.ACODE"}, d.path()).output;
  };
  std::string before = dumps();
  ASSERT_TRUE(has(before, "records 5")) << before;
  RunResult r = gavexec({"dimeconvert", "2", "streets", "cut.dime", "0"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_EQ(dumps(), before);
  EXPECT_FALSE(fs::exists(d.path() / "streets"));
  RunResult table = runProgram(binPath("gvdump"), {"table", "tablo", "STREETS.ACODE"}, d.path());
  EXPECT_NE(table.exit, 0) << table.output;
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
