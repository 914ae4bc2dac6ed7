#include "general/rptcov/rpttin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "general/rptcov/rpttest.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace {
using rptcovtest::reportLines;
// Headings go through the base library's justification code 0, which leaves the text as it is.
std::string centred(const std::string& s) { return s; }

class TinReport : public ::testing::Test {
 protected:
  void SetUp() override { gvResetProcessState(); }
  void TearDown() override { gvResetProcessState(); }
  TempDir tmp;
};
}  // namespace

TEST_F(TinReport, ReportOfEachVersion) {
  struct {
    int32_t version;
    const char* text;
  } versions[] = {{60000, "6.0"}, {60100, "6.1"}, {70001, "7.0"}};
  for (const auto& v : versions) {
    std::string name = std::to_string(v.version);
    name.insert(name.begin(), 't');
    TinFixture fixture = tinGrid(3, 3);
    fixture.version = v.version;
    InDir in(tmp.path());
    buildTin(tmp.file(name), fixture);
    MessageCapture cap;
    int32_t status = -5;
    RPTTIN(Chars<128>(name), 1, status);
    EXPECT_EQ(status, 0) << cap.text();
    std::vector<std::string> want = {
        centred(std::string("Description of ") + v.text + " TIN " + name),
        "",
        centred("TIN Topology"),
        "",
        "                Nodes =                    9Triangles = 8",
        "",
        centred("Surface value range"),
        "",
        "                Min Z =               0.0000Max Z = 6.0000",
        "",
        centred("TIN Boundary"),
        "",
        "                Min X =               0.0000Min Y = 0.0000",
        "                Max X =               2.0000Max Y = 2.0000",
    };
    EXPECT_EQ(reportLines(cap), want) << cap.text();
  }
}

TEST_F(TinReport, RecordFailuresAndCodes) {
  InDir in(tmp.path());
  buildTin(tmp.file("Surf"), tinGrid(4, 3, 10.0));
  int32_t status = -5;
  {
    MessageCapture cap;
    RPTTIN(Chars<128>("Surf"), 0, status);
    EXPECT_EQ(status, 0) << cap.text();
    EXPECT_TRUE(cap.lines().empty()) << cap.text();  // no report without the print flag
  }
  EXPECT_EQ(RTIQDS(), 1);
  EXPECT_EQ(RTIINT(1), 12);
  EXPECT_EQ(RTIINT(2), 12);
  EXPECT_EQ(RTIDBL(3), 30.0);
  EXPECT_EQ(RTIDBL(4), 20.0);
  EXPECT_EQ(RTIRL(2), 70.0f);  // z = x + 2y
  Chars<128> text;
  RTICHR(text, 1);
  EXPECT_EQ(text.str(), "surf");  // the full name is lower case, the name its file part
  RTICHR(text, 2);
  EXPECT_EQ(text.str().substr(text.str().size() - 5), "/surf");

  // A missing TIN: the library's warning, the description's message, the earlier record kept.
  // Many failures in a row do not use up the active table.
  for (int i = 0; i < 25; ++i) {
    MessageCapture cap;
    RPTTIN(Chars<128>("none"), 0, status);
    ASSERT_EQ(status, -1);
    ASSERT_TRUE(cap.has("TIN none does not exist.")) << cap.text();
    ASSERT_TRUE(cap.has("Unable to load environment for none")) << cap.text();
  }
  EXPECT_EQ(RTIQDS(), 1);
  EXPECT_EQ(RTIINT(1), 12);
  buildTin(tmp.file("small"), tinGrid(2, 2));
  RPTTIN(Chars<128>("small"), 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RTIINT(1), 4);

  // The environment layout carries the record with its flag.
  std::array<int32_t, 13> words{};
  std::array<char, 256> names{};
  rptTinPack(words, names);
  EXPECT_EQ(words[10], 4);
  EXPECT_EQ(words[12], 1);
  gvResetProcessState();
  EXPECT_EQ(RTIQDS(), 0);
  rptTinUnpack(words, names);
  EXPECT_EQ(RTIQDS(), 1);
  EXPECT_EQ(RTIINT(2), 2);
  EXPECT_EQ(RTIDBL(3), 1.0);
  RTICHR(text, 1);
  EXPECT_EQ(text.str(), "small");

  MessageCapture cap;
  EXPECT_NE(endCode([] { RTIINT(3); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (RTIINT)"));
  EXPECT_NE(endCode([] { RTIDBL(0); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (RTIDBL)"));
}
