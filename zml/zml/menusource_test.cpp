// &MENU with the screen-menu layer's own routines: a key menu as the input until the terminal's
// input ends, a tablet menu read once and kept until forced, and the refusals of the source.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/menusy/menusy.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/testutil.h"

namespace {
using Lines = std::vector<std::string>;
Lines deliver(Lines typed) {
  gvLineQueue(std::move(typed));
  return zmlLinesUntilEnd(50);
}
class MenuSource : public ::testing::Test {
 protected:
  void SetUp() override {
    zmlTestStart();
    ZMLINI();
  }
  std::string file(const std::string& name, const std::string& text) {
    std::string p = dir_.file(name);
    std::ofstream(p) << text;
    return p;
  }
  TempDir dir_;
};
}  // namespace

TEST_F(MenuSource, AKeyMenuFeedsLinesUntilTheInputEnds) {
  std::string keys = file("keys.menu", "4\n0\nr roads arcs\nx &return\n");
  std::string run = file("go.zml", "&menu " + keys + " &key\n&type back in the file\nend\n");
  MessageCapture cap;
  // "r" twice, "q" unbound; the terminal's end closes the menu and the file goes on.
  EXPECT_EQ(deliver({"&run " + run, "r", "q", "r"}), (Lines{"roads arcs", "roads arcs"})) << cap.text();
  EXPECT_TRUE(cap.has("back in the file")) << cap.text();
  EXPECT_EQ(srcrec().i.qalpha, 0);
}

TEST_F(MenuSource, ATabletMenuIsReadOnceUntilForced) {
  std::string t = file("T.menu", "5\n2 1\n1 1 QUIT\n");
  MessageCapture cap;
  // No tablet is configured: the pick fails and control returns to the terminal.
  EXPECT_EQ(deliver({"&terminal 9999", "&menu " + t + " &tablet 0 0 2 1", "end"}), Lines{}) << cap.text();
  EXPECT_TRUE(cap.has("Tablet not configured")) << cap.text();
  EXPECT_TRUE(cap.has("Control of this program is now being returned...")) << cap.text();
  float c[4];
  MENUOT(c[0], c[1], c[2], c[3]);
  EXPECT_EQ(c[2], 2.f);
  // [SHOW &MENU] answers the four corners.
  cap.clear();
  deliver({"&type [show &menu]", "end"});
  EXPECT_TRUE(cap.has("0.000,0.000,2.000,1.000")) << cap.text();
  // The file is damaged now, but it was the one read last: not read again, unless forced.
  file("T.menu", "5\nbad\n");
  cap.clear();
  deliver({"&menu " + t + " &tablet 0 0 4 4", "end"});
  EXPECT_FALSE(cap.has("Error in file format")) << cap.text();
  deliver({"&menu " + t + " &tablet 0 0 4 4 &force", "end"});
  EXPECT_TRUE(cap.has("Error in file format, menu " + t)) << cap.text();
}

// Names that differ only in case are two files: T.menu, read while it was the only one, is not
// the t.menu made after it.
TEST_F(MenuSource, ATabletMenuOfAnotherCaseIsAnotherFile) {
  std::string upper = file("T.menu", "5\n2 1\n1 1 QUIT\n");
  MessageCapture cap;
  deliver({"&terminal 9999", "&menu " + upper + " &tablet 0 0 2 1", "end"});
  EXPECT_FALSE(cap.has("Error in file format")) << cap.text();
  std::string lower = file("t.menu", "5\nbad\n");
  deliver({"&menu " + lower + " &tablet 0 0 4 4", "end"});
  EXPECT_TRUE(cap.has("Error in file format, menu " + lower)) << cap.text();
}

TEST_F(MenuSource, AMenuThatCannotBeReadLeavesTheSourceAsItWas) {
  std::string keys = file("k.menu", "4\n0\nab two characters\n");
  MessageCapture cap;
  EXPECT_EQ(deliver({"&menu " + keys + " &key", "r arcs", "end"}), (Lines{"r arcs"}));
  EXPECT_TRUE(cap.has("First token on line contains too many characters on line 3")) << cap.text();
  EXPECT_TRUE(cap.has("Cannot initialize alpha menu " + keys)) << cap.text();
  EXPECT_EQ(srcrec().i.srcdep, 1);
  EXPECT_EQ(srcrec().i.qalpha, 0);
}
