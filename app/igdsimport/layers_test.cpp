// The layer prompt: entries, values and masks from typed lines, the fields and options that
// make an entry be asked again, the 999-entry limit, the end of the input, and the match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    igdsReset();
    igdsVocabulary();
  }
  void TearDown() override { gvLinesReset(); }
  int32_t run(std::vector<std::string> lines) {
    gvLineQueue(std::move(lines));
    int32_t st = 99;
    GETLAY(st);
    return st;
  }
  const LayerEntry& entry(int i) { return igdslay.entry[static_cast<std::size_t>(i)]; }
  MessageCapture cap;
};

TEST_F(LayersTest, EntriesFromTypedLines) {
  ASSERT_EQ(run({"roads 10 * * * 3 ALL SAVEZ", "trees 5 3 0 1 2 oak POINT", "end", "y"}), 0)
      << cap.text();
  ASSERT_EQ(igdslay.count, 2);
  EXPECT_EQ(igdslay.hasDefault, 0);
  // ALL ends the options: SAVEZ after it is not applied.
  EXPECT_EQ(entry(0).name.str(), "ROADS");
  EXPECT_EQ(entry(0).mask, 0x7F3F0000u);
  EXPECT_EQ(entry(0).value, 0x030A0000u);
  EXPECT_EQ(entry(0).options, 0x7E);
  EXPECT_EQ(entry(0).cell.str(), "*");
  EXPECT_EQ(entry(1).name.str(), "TREES");
  EXPECT_EQ(entry(1).cell.str(), "OAK");
  EXPECT_EQ(entry(1).mask, 0x7F3FFFFFu);
  EXPECT_EQ(entry(1).value, 0x02050308u);
  EXPECT_EQ(entry(1).options, 0x2A);  // SYMBOL cleared, POINT set: as a new entry
  EXPECT_EQ(igdslay.unionOptions, 0x7E);
  EXPECT_EQ(igdsopt.bits(), 0x7E);
  EXPECT_TRUE(cap.has("Enter layer names and options (type END or $REST when done)"));
  EXPECT_TRUE(cap.has(std::string(59, '=')));
  const auto& prompts = gvPromptsShown();
  ASSERT_GE(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], "Enter the 1st layer and options ");
  EXPECT_EQ(prompts[1], "Enter the 2nd layer and options ");
  EXPECT_EQ(prompts[2], "Enter the 3rd layer and options ");
}

TEST_F(LayersTest, OptionKeywordsAndTheRestEntry) {
  struct Case {
    const char* line;
    int32_t options;
  } cases[] = {
      {"a * * * * * nosavez", 0x2A},  {"a * * * * * savez", 0x2B},
      {"a * * * * * noatts", 0x28},   {"a * * * * * file", 0x2C},
      {"a * * * * * attboth", 0x2E},  {"a * * * * * nocells", 0x22},
      {"a * * * * * symbol", 0x32},   {"a * * * * * cellboth", 0x3A},
      {"a * * * * * notext", 0x0A},   {"a * * * * * textpoint", 0x4A},
      {"a * * * * * textboth", 0x6A}, {"a * * * * * annokeep", 0x8A},
      {"a * * * * * default savez", 0x2A}, {"a * * * * * item file", 0x2C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    igdsReset();
    ASSERT_EQ(run({c.line, "end", "y"}), 0) << cap.text();
    ASSERT_EQ(igdslay.count, 1);
    EXPECT_EQ(entry(0).options, c.options);
  }
  // $REST as the very first line: no numbered entry, a DEFAULT entry of new-entry options; no
  // symbology is read from its line.
  igdsReset();
  ASSERT_EQ(run({"$rest symbol", "y"}), 0);
  EXPECT_EQ(igdslay.count, 0);
  EXPECT_EQ(igdslay.hasDefault, 1);
  EXPECT_EQ(igdslay.dflt.options, 0x32);
  EXPECT_EQ(igdslay.dflt.mask, 0x7F3FFFFFu);
  EXPECT_EQ(igdsopt.bits(), 0x32);
}

TEST_F(LayersTest, BadFieldsAskTheSameEntryAgain) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"a x", "Invalid level"},
      {"a 1 x", "Invalid color"},
      {"a 1 2 x", "Invalid style"},
      {"a 1 2 3 x", "Invalid weight"},
      {"a 1 2 3 4", "Invalid type"},          // the line ends before the type
      {"a 1 2 3 4 2 'oak'", "Invalid cell name"},
      {"a 1 2 3 4 2 1.5", "Invalid cell name"},
      {"a 1 2 3 4 2", "Invalid cell name"},   // no cell name
      {"a 1 2 3 4 5 roads", "Valid options are:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    igdsReset();
    cap.clear();
    ASSERT_EQ(run({c.line, "b * * * * *", "end", "y"}), 0);
    EXPECT_TRUE(cap.has(c.message)) << cap.text();
    ASSERT_EQ(igdslay.count, 1);  // the bad line took no slot
    EXPECT_EQ(entry(0).name.str(), "B");
  }
  EXPECT_TRUE(cap.has("  ANNOTEXT, ANNOKEEP, TEXTPOINT, NOTEXT, or TEXTBOTH"));
  // An empty line asks whether the table is done; no goes on with the same entry.
  igdsReset();
  ASSERT_EQ(run({"", "n", "c * * * * *", "", "y", "y"}), 0);
  EXPECT_EQ(igdslay.count, 1);
}

TEST_F(LayersTest, DeclinedEndedAndFullTables) {
  EXPECT_EQ(run({"a * * * * *", "end", "n"}), -1);
  igdsReset();
  EXPECT_EQ(run({"end", "y"}), 0);
  EXPECT_EQ(igdslay.count, 0);
  EXPECT_EQ(igdslay.hasDefault, 0);
  // The end of the input anywhere in the dialogue ends it with -2.
  for (std::vector<std::string> lines : {std::vector<std::string>{},
                                         {"a * * * * *"}, {"end"}, {""}, {"a 1 2 3 4 2"}}) {
    igdsReset();
    EXPECT_EQ(run(lines), -2) << lines.size();
  }
  // After 999 entries the prompt gives way to the message and the question.
  igdsReset();
  cap.clear();
  std::vector<std::string> lines(999, "a * * * * *");
  lines.push_back("y");
  ASSERT_EQ(run(lines), 0);
  EXPECT_EQ(igdslay.count, 999);
  EXPECT_TRUE(cap.has("Only 999 layers may be processed"));
}

TEST_F(LayersTest, MatchOfElementKeys) {
  ASSERT_EQ(run({"lev64 64 * * * *", "trees * * * * 2 oak", "roads 10 * * * 3", "$rest", "y"}), 0);
  Chars<16> layer;
  auto match = [&](uint16_t w1, uint16_t w18, const char* cell) {
    igdsrd.buf.fill(0);
    igdsrd.buf[0] = w1;
    igdsrd.buf[17] = w18;
    igdsrd.type = (w1 >> 8) & 0x7F;
    igdsrd.cellName.set(cell);
    const LayerEntry* e = igdsMatch(igdsElementKey(), layer);
    return e ? layer.str() : std::string("none");
  };
  EXPECT_EQ(match(0x0300, 0, ""), "LEV64");       // level 64 takes only level 0
  EXPECT_EQ(match(0x0301, 0, ""), "DEFAULT");
  EXPECT_EQ(match(0x030A, 0x1234, ""), "ROADS");  // any symbology
  EXPECT_EQ(match(0x038A, 0x1234, ""), "ROADS");  // the complex bit does not take part
  EXPECT_EQ(match(0x0205, 0, "OAK"), "TREES");
  EXPECT_EQ(match(0x0205, 0, "ELM"), "DEFAULT");
  igdsReset();
  EXPECT_EQ(match(0x0301, 0, ""), "none");
}

}  // namespace
