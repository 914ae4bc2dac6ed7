// The computed description variables: families, not-set messages, the lattice extent and the
// TIN record as it comes from the environment.
#include "zml/zml/describevars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "general/rptcov/rptgrd.h"
#include "general/rptcov/rpttin.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {
// Checks ZMLGCM through the helper get, which passes a 64-character name and a 128-character value
// field and hands back the text with both outputs. Each test starts from gvResetProcessState,
// because the descriptions are process-wide state, and the value tests then fill them by
// describing a grid in a temporary directory or by unpacking a hand-built TIN record.
// MessageCapture tells a silent miss from a reported one.
struct Got {
  std::string value;
  // -1 differs from the 0 that ZMLGCM stores first, so an output left unwritten would show in the
  // comparisons.
  int32_t length = -1, found = -1;
};
Got get(const char* name) {
  Chars<64> n(name);
  Chars<128> v;
  Got g;
  ZMLGCM(n, v, g.length, g.found);
  g.value = v.str();
  return g;
}
const char* kNotSet = "Variable not set by previous &DESCRIBE directive";
}  // namespace

TEST(DescribeVariables, FamiliesAndNotSet) {
  gvResetProcessState();
  MessageCapture cap;
  // Not a family name, or no such name in a family: silently not found.
  for (const char* n : {"DSC$ARC", "XYZ$ARCS", "TIN$NODES", "GRD$NCOL"}) {
    Got g = get(n);
    EXPECT_EQ(g.found, 0) << n;
    EXPECT_EQ(g.length, 0) << n;
  }
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
  for (const char* n : {"DSC$ARCS", "STK$NLAYERS", "GRD$NCOLS", "LAT$XMIN", "TIN$NNODES", "IMG$NROWS"}) {
    // Without clearing, the message of the first name would satisfy the check for the names after
    // it.
    cap.clear();
    Got g = get(n);
    EXPECT_EQ(g.found, 0) << n;
    EXPECT_TRUE(cap.has(kNotSet)) << n << ": " << cap.text();
  }
  gvResetProcessState();
}

TEST(DescribeVariables, GridAndLattice) {
  gvResetProcessState();
  TempDir t;
  InDir in(t.path());
  std::filesystem::create_directories(t.path() / "elev");
  // The box is 300 by 200 with cells of 10 by 20, which gives 30 columns and 10 rows. The unequal
  // cell sizes make the LAT$YMIN row telling: 0 + 5 = 5 comes from the x size, where the y size
  // would give 10.
  writeLines(t.path() / "elev/grid.hdr", {"GRID", "CELLSIZE 10 20", "BOX 100 0 400 200", "TYPE FLOAT",
                                          "STATISTICS 1 9 4.5 2.25"});
  int32_t status = -5;
  RPTGRD(Chars<128>("elev"), 0, status);
  ASSERT_EQ(status, 0);
  struct {
    const char* name;
    const char* value;
  } rows[] = {{"GRD$NCOLS", "30"},   {"GRD$NROWS", "10"},    {"GRD$TYPE", "2"},    {"GRD$DY", "20"},
              {"GRD$STDV", "2.25"},  {"GRD$GRID", "elev"},   {"LAT$XMIN", "105"},  {"LAT$YMIN", "5"},
              {"LAT$XMAX", "395"},   {"LAT$YMAX", "195"},    {"GRD$VAT_BYTES", "0"}};
  for (const auto& r : rows) {
    Got g = get(r.name);
    EXPECT_EQ(g.found, 1) << r.name;
    EXPECT_EQ(g.value, r.value) << r.name;
    EXPECT_EQ(g.length, static_cast<int32_t>(std::string(r.value).size())) << r.name;
  }
  // The record comes back from the environment without its flag.
  std::array<int32_t, 25> words{};
  std::array<char, 256> names{};
  rptGridPack(words, names);
  rptGridUnpack(words, names);
  // It is the described test in ZMLGCM that refuses the name here; the number itself is still in
  // the record, as RPGINT shows.
  EXPECT_EQ(get("GRD$NCOLS").found, 0);
  EXPECT_EQ(RPGINT(1), 30);
  // A name that is no grid: not described, no message without the print flag.
  MessageCapture cap;
  RPTGRD(Chars<128>("none"), 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
  RPTGRD(Chars<128>("none"), 1, status);
  EXPECT_TRUE(cap.has("Unable to describe grid none")) << cap.text();
  gvResetProcessState();
}

TEST(DescribeVariables, TinFromTheEnvironment) {
  gvResetProcessState();
  std::array<int32_t, 13> words{};
  std::array<char, 256> names{};
  double ext[4] = {0, -5, 30.5, 20};
  // 6.1 has no exact float. The expected text 6.1 holds only while the value is formatted as a
  // single, since widened to a double it is about 6.0999999.
  float z[2] = {-1.5f, 6.1f};
  // The four doubles, in the order XMIN, YMIN, XMAX, YMAX, take 32 bytes and so words 0 to 7; the
  // two floats follow in words 8 and 9, then the node and triangle counts in 10 and 11.
  std::memcpy(words.data(), ext, sizeof ext);
  std::memcpy(words.data() + 8, z, sizeof z);
  words[10] = 12;
  words[11] = 14;
  words[12] = 1;
  // The name area is padded with blanks, and the name goes in without a terminating zero.
  names.fill(' ');
  std::memcpy(names.data(), "surf", 4);
  rptTinUnpack(words, names);
  struct {
    const char* name;
    const char* value;
  } rows[] = {{"TIN$NNODES", "12"}, {"TIN$NTRIS", "14"}, {"TIN$XMAX", "30.5"}, {"TIN$YMIN", "-5"},
              {"TIN$ZMIN", "-1.5"}, {"TIN$ZMAX", "6.1"},  {"TIN$TIN", "surf"}};
  for (const auto& r : rows) {
    Got g = get(r.name);
    EXPECT_EQ(g.found, 1) << r.name;
    EXPECT_EQ(g.value, r.value) << r.name;
  }
  gvResetProcessState();
}
