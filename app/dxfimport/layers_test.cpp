// The layer prompt: option masks and run flags from typed answers, refusals, repeated prompts
// and the end of the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dxfimport/dxfimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {

// SetUp closes the layer table before DXFLYT.reset(), because reset keeps the hash handle. It also
// loads the option words, without which no option would be recognised. Tests call SetUp again in
// mid-test, so it can't count on a TearDown before it.
class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    dxfLayersClose();
    DXFLYT.reset();
    DXFENT.reset();
    dxfVocabulary();
  }
  void TearDown() override {
    dxfLayersClose();
    gvLinesReset();
  }
  // The 99 is a status DXFLAY doesn't give, so a status left unset would show.
  int32_t run(std::vector<std::string> lines) {
    gvLineQueue(std::move(lines));
    int32_t st = 99;
    DXFLAY(st);
    return st;
  }
  // Looks the name up without adding it. The -1 for an unknown layer keeps it apart from 0, the
  // mask of a layer entered with NONE.
  int32_t mask(const char* name) {
    int32_t n = -1;
    DXFLYF(Field::of(name), n);
    return n > 0 ? DXFLYT.mask[static_cast<std::size_t>(n)] : -1;
  }
  MessageCapture cap;
};

// A name without options means ALL, 191. BLOCKS adds 64 to make 255 and then takes INSERTS, 128,
// away, which leaves 127. NONE gives 0 whatever else stands on the line.
TEST_F(LayersTest, OptionMasks) {
  struct Case {
    const char* line;
    int32_t mask;
  } cases[] = {
      {"ROADS", 191},
      {"ROADS NONE", 0},
      {"ROADS ARCS POINTS", 3},
      {"ROADS GRAPHICS", 3},
      {"ROADS ANNOTATIONS", 40},
      {"roads arc textp", 5},            // unique abbreviations, any case
      {"ROADS BLOCKS INSERTS", 64},      // BLOCKS drops INSERTS from the layer
      {"ROADS ALL BLOCKS", 127},         // ALL includes INSERTS, which BLOCKS removes
      {"ROADS NONE ARCS", 0},
      {"ROADS,ATPOINTS", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // DXFLAY counts layers from 0 again but keeps an open hash table, so without a new start ROADS
    // would still be found from the case before.
    SetUp();
    EXPECT_EQ(run({c.line, "END", "Y"}), 0);
    EXPECT_EQ(mask("ROADS"), c.mask);
  }
}

TEST_F(LayersTest, RunFlagsFollowTheLayers) {
  EXPECT_EQ(run({"A BLOCKS INSERTS", "B INSERTS", "C TEXTPOINTS", "END", "Y"}), 0);
  EXPECT_EQ(DXFLYT.blocksUsed, 1);
  EXPECT_EQ(DXFLYT.insertsUsed, 1);  // set again by the later layer
  EXPECT_EQ(DXFLYT.textPointsUsed, 1);
  EXPECT_EQ(DXFLYT.atPointsUsed, 0);
  SetUp();
  EXPECT_EQ(run({"B INSERTS", "A BLOCKS", "END", "Y"}), 0);
  EXPECT_EQ(DXFLYT.insertsUsed, 0);  // cleared by the BLOCKS layer after it
}

TEST_F(LayersTest, RestGivesTheDefaultMaskAndEndsTheDialogue) {
  // $REST ends the list by itself, so the next answer already goes to the final question.
  EXPECT_EQ(run({"ROADS ARCS", "$REST POINTS", "Y"}), 0);
  EXPECT_EQ(DXFLYT.mask[0], kOptPoints);
  EXPECT_EQ(mask("ROADS"), kOptArcs);
  DXFENT.color = 4;
  int32_t n = 0;
  DXFLYR(Field::of("RIVERS"), n);
  // $REST is entered in the table like a layer and holds number 2, so the first new name from the
  // drawing gets 3.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(DXFLYT.mask[3], kOptPoints);
  EXPECT_EQ(DXFLYT.color[3], 4);
  // One matching bit is enough for DXFOPT.
  EXPECT_TRUE(DXFOPT(n, kOptPoints | kOptArcs));
  EXPECT_FALSE(DXFOPT(n, kOptArcs));
}

// A is short for several options and 12 is no word at all. Both times the name is stored again
// with number 0, which a lookup takes as absent, and the count goes back, so the prompt keeps
// asking for the 1st layer.
TEST_F(LayersTest, BadOptionsAskAgainForTheSameLayer) {
  EXPECT_EQ(run({"ROADS A", "ROADS 12", "ROADS ARCS", "END", "Y"}), 0);
  EXPECT_TRUE(cap.has("ARCS,POINTS,TEXTPOINT,TEXTANNO,ATPOINT,ATANNO,BLOCKS,"));
  EXPECT_TRUE(cap.has("INSERT,GRAPHICS,ANNOTATION,ALL or NONE expected"));
  EXPECT_EQ(mask("ROADS"), kOptArcs);
  EXPECT_EQ(DXFLYT.count, 1);
  const std::vector<std::string>& shown = gvPromptsShown();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Enter the 1st layer and options ");
  EXPECT_EQ(shown[1], "Enter the 1st layer and options ");
  EXPECT_EQ(shown[2], "Enter the 1st layer and options ");
  EXPECT_EQ(shown[3], "Enter the 2nd layer and options ");
}

// A layer counts as entered once its mask isn't 0, so RIVERS with NONE can be given options later.
TEST_F(LayersTest, ALayerTwiceIsRefusedUnlessItWasNone) {
  EXPECT_EQ(run({"ROADS ARCS", "ROADS POINTS", "RIVERS NONE", "RIVERS ARCS", "END", "Y"}), 0);
  EXPECT_TRUE(cap.has("You already entered ROADS"));
  EXPECT_EQ(mask("ROADS"), kOptArcs);
  EXPECT_EQ(mask("RIVERS"), kOptArcs);
}

// The status is 0 for an accepted list, -1 for a refusal, -2 when the input runs out at any
// question and -3 for an accepted list without layers. After a blank line, the first Y or N
// answers the question about being done, not the final one.
TEST_F(LayersTest, RefusalsAndTheEndOfInput) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int32_t status;
  } cases[] = {
      {"END first, then yes", {"END", "Y"}, -3},
      {"END first, then no", {"END", "N"}, -1},
      {"refused", {"ROADS", "END", "N"}, -1},
      {"blank line, done", {"ROADS", "", "Y", "Y"}, 0},
      {"blank line, not done", {"", "N", "ROADS", "END", "Y"}, 0},
      {"input ends at the layer prompt", {"ROADS"}, -2},
      {"input ends at the done question", {""}, -2},
      {"input ends at the last question", {"ROADS", "END"}, -2},
      {"input ends while options are asked again", {"ROADS XYZ"}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(run(c.lines), c.status);
  }
}

}  // namespace
