/*
 * Runs DIRFEA on workspaces, coverages and an archive built in temporary directories, and compares
 * the captured output with the expected lines. A MessageCapture must exist before the call, and
 * reportLines then picks the listing out of everything captured. The cases cover the batch limit
 * of 200 names, patterns, empty and missing places, coverage classes, tables and archive names.
 * Status variables often start at 9, so that an expected 0 must have been set by the call.
 */
#include "general/directory/directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/gvbase/chrsort.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// A workspace with n coverages named c0000 upwards (a coverage needs only its tic file here),
// created in reverse order so that directory order and sorted order may differ.
fs::path workspace(const fs::path& ws, int n, const std::string& prefix = "c") {
  int32_t st = 0;
  fs::create_directories(ws);
  CREIFT(Field::of((ws / "DUMMY").string()), st);
  for (int i = n - 1; i >= 0; --i) {
    char b[16];
    // Four digits with leading zeros make the sorted order of the names equal to their numeric
    // order.
    std::snprintf(b, sizeof b, "%04d", i);
    fs::create_directories(ws / (prefix + b));
    std::ofstream(ws / (prefix + b) / "tic.adf") << "t";
  }
  return ws;
}

// Only report lines are kept, so messages of other severities do not shift the line indexes used
// in the checks.
std::vector<std::string> reportLines(const MessageCapture& cap) {
  std::vector<std::string> out;
  for (const auto& [sev, line] : cap.lines())
    if (sev == Severity::Report) out.push_back(line);
  return out;
}
}  // namespace

TEST(Directory, ListsInBatchesSortingOnlyTheFirst) {
  TempDir tmp;
  fs::path ws = workspace(tmp.path() / "ws", 250);
  MessageCapture cap;
  int32_t st = 9;
  DIRFEA(Field::of(ws.string()), 1, st);
  ASSERT_EQ(st, 0);
  auto lines = reportLines(cap);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Workspace:        " + ws.string());
  EXPECT_EQ(lines[2], " Available Coverages");
  EXPECT_EQ(lines[3], " -------------------");
  // 200 names are 50 full lines; then a blank line, the warning, a blank line and 13 lines.
  ASSERT_EQ(lines.size(), 4u + 50 + 3 + 13);
  EXPECT_EQ(lines[4], "  c0000             c0001             c0002             c0003");
  EXPECT_EQ(lines[55], "WARNING - Too many coverages to sort.");
  EXPECT_EQ(lines[57].substr(0, 7), "  c0200");
  // The second batch has 50 names: 12 full lines and a last one with two.
  EXPECT_EQ(lines.back(), "  c0248             c0249");
  EXPECT_FALSE(cap.has("** NONE **"));
}

TEST(Directory, ExactBatchFilterCutsAndNone) {
  TempDir tmp;
  // Exactly one full batch. The second read finds nothing, and the loop must end there without
  // printing the warning.
  fs::path ws = workspace(tmp.path() / "ws", 200);
  {
    MessageCapture cap;
    int32_t st = 9;
    DIRFEA(Field::of(ws.string()), 1, st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(cap.has("** NONE **"));
    EXPECT_FALSE(cap.has("WARNING"));
    EXPECT_EQ(reportLines(cap).size(), 4u + 50);
  }
  // A pattern lists only its names; the first three columns are cut at 18 characters.
  ws = workspace(tmp.path() / "ws2", 3);
  // These names share the workspace with c0000 to c0002, which the pattern must leave out. Two of
  // them differ only after the 18th character.
  for (const char* n : {"roads_and_highways_1", "rivers", "rail_lines_of_north", "roads_and_highways_2"}) {
    fs::create_directories(ws / n);
    std::ofstream(ws / n / "tic") << "t";
  }
  MessageCapture cap;
  int32_t st = 9;
  DIRFEA(Field::of((ws / "r*").string()), 1, st);
  EXPECT_EQ(st, 0);
  auto lines = reportLines(cap);
  ASSERT_EQ(lines.size(), 5u) << cap.text();
  EXPECT_EQ(lines[0], " Workspace:        " + ws.string());
  // The third column cuts roads_and_highways_1 to 18 characters and so loses its number, while the
  // fourth column has room for the full name.
  EXPECT_EQ(lines[4], "  rail_lines_of_nort" "rivers            " "roads_and_highways" "roads_and_highways_2");
  cap.clear();
  DIRFEA(Field::of((ws / "zz*").string()), 1, st);
  EXPECT_EQ(reportLines(cap).size(), 4u);  // the pattern filters names; the batch was not empty

  // The bell count is compared with its earlier value because it is not reset between calls. One
  // empty listing must ring exactly once.
  int before = gvBellCount();
  cap.clear();
  DIRFEA(Field::of(ws.string()), 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.has("   ** NONE **"));
  EXPECT_EQ(gvBellCount(), before + 1);
  DIRFEA(Field::of((tmp.path() / "none").string()), 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Workspace " + (tmp.path() / "none").string() + " does not exist"));
}

TEST(Directory, CoverageClassesAndTables) {
  TempDir tmp;
  fs::path ws = tmp.path() / "ws";
  int32_t st = 0;
  fs::create_directories(ws);
  CREIFT(Field::of((ws / "DUMMY").string()), st);
  CCREAT(Field::of((ws / "roads").string()), st);
  ASSERT_EQ(st, 0);
  EXTCOV(Field::of((ws / "roads").string()), 4, st);
  ASSERT_EQ(st, 0);
  MessageCapture cap;
  DIRFEA(Field::of((ws / "roads").string()), 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.has(" Coverage:        " + (ws / "roads").string()));
  EXPECT_TRUE(cap.has("Class         Subclass                            Attributes"));
  std::string tic = "TIC       ";
  // The subclass is blank for this entry, so its 32 characters and the two gaps of 4 are all
  // blanks between the class and the last column.
  tic += std::string(4 + 32 + 4, ' ');
  EXPECT_TRUE(cap.has(tic + "Yes")) << cap.text();
  // A class pattern after the coverage leaves the classes that do not match.
  cap.clear();
  // The part before the last slash is the coverage and the part after it filters class names. TIC
  // does not match P*, so only the heading and matching classes may appear.
  DIRFEA(Field::of((ws / "roads" / "P*").string()), 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.has(" Coverage:        " + (ws / "roads").string()));
  EXPECT_FALSE(cap.has("TIC"));
  cap.clear();
  // The directory is given without a star, so this also tests that tables adds one.
  DIRFEA(Field::of((ws / "tablo").string()), 4, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.has("ROADS.TIC")) << cap.text();
  DIRFEA(Field::of((ws / "none").string()), 5, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Coverage " + (ws / "none").string() + " does not exist"));
}

TEST(Directory, ArchiveNamesOneALine) {
  TempDir home;
  // The variable belongs to the whole process, so its old value is saved here and put back at the
  // end. An empty value counts as unset.
  std::string old = getenv("GAVHOME") ? getenv("GAVHOME") : "";
  setenv("GAVHOME", home.path().c_str(), 1);
  fs::create_directories(home.path() / "vaultix");
  std::string loc = home.file("land");
  // The database is known by the name of this file, and its LOCATION line leads to the directory
  // that holds the libraries.
  writeLines(home.path() / "vaultix" / "landdb", {"LOCATION " + loc, "NODE n", "DATABASE# 4"});
  // A library is a directory with a layers table.
  for (const char* lib : {"parcels", "roads"}) {
    fs::create_directories(loc + "/" + lib + "/tablo");
    int32_t h = 0, st = 0;
    TBLDEF(Field::of("layers"), Field::of(loc + "/" + lib), Field::of("gav"), 0, h, st);
    ASSERT_EQ(st, 0);
    TBLADI(h, 0, Field::of("NAME"), Field::of(""), Field::of(""), kTblChar, 16, 16, -1, 4, 0, -1, -1, -1, -1, 0, st);
    TBLCLS(h);
  }
  MessageCapture cap;
  int32_t st = 9;
  DIRFEA(Field::of(" "), 8, st);
  EXPECT_EQ(st, 0);
  auto lines = reportLines(cap);
  // Kind 8 needs no name, so a blank is passed and the heading does not mention one.
  EXPECT_EQ(lines, (std::vector<std::string>{" Vaultix databases:", "-------------------------------", "landdb"}));
  cap.clear();
  DIRFEA(Field::of("landdb"), 9, st);
  EXPECT_EQ(st, 0);
  lines = reportLines(cap);
  // Each library has its own line, and the separators between the names are not printed.
  EXPECT_EQ(lines, (std::vector<std::string>{" Vaultix libraries for landdb", "-------------------------------",
                                             "parcels", "roads"}));
  if (old.empty()) unsetenv("GAVHOME");
  else setenv("GAVHOME", old.c_str(), 1);
}
