// Two dxfimports into different coverages of one workspace, started together twenty times:
// both end AOK and each coverage keeps its own tables, whole.
#include <filesystem>

#include "tests/dxf/dxfrun.h"

namespace {
using DxfConcurrent = DxfWorkspace;

// Builds one shell line that starts both imports in the background, runs it twenty times, and
// checks through gvdump that neither import lost its rows or took the other's. The imports share
// the workspace and its tablo directory but have separate sessions, output files and status files.
TEST_F(DxfConcurrent, TwoImportsAtOnceKeepBothCoveragesTables) {
  // The doubled backslashes leave \n in the text for the shell's printf to turn into line ends.
  const std::string answers = "roads arcs\\nwells points textannotations\\nend\\ny\\n";
  // Each import in a subshell of its own session, both started at once.
  std::string both;
  for (const std::string cov : {"a", "b"}) {
    both += "(printf '";
    both += answers;
    both += "' | '";
    both += binPath("gavexec");
    both += "' --session s" + cov + " dxfimport '";
    both += fixture("two_layers.dxf");
    // The status saved is that of the import, the last command of the pipe, not of printf.
    both += "' " + cov + " > " + cov + ".out 2>&1; echo $? > " + cov + ".rc) & ";
  }
  // A plain wait ends with 0 whatever the imports returned, hence the .rc files.
  both += "wait";
  for (int round = 0; round < 20; ++round) {
    for (const char* p : {"a", "b", "tablo"}) std::filesystem::remove_all(dir_ / p);
    Outcome ran = runShell(both, dir_);
    ASSERT_EQ(ran.exit, 0) << ran.output;
    for (const std::string cov : {"a", "b"}) {
      std::string up = cov == "a" ? "A" : "B", other = cov == "a" ? "B" : "A";
      Outcome rc = runShell("cat " + cov + ".rc " + cov + ".out", dir_);
      ASSERT_EQ(rc.output.substr(0, 2), "0\n") << "round " << round << " " << cov << "\n" << rc.output;
      Outcome c = gvdump({"coverage", cov});
      ASSERT_EQ(c.exit, 0) << "round " << round << "\n" << c.output;
      Outcome a = gvdump({"table", "tablo", up + ".ACODE"});
      ASSERT_EQ(a.exit, 0) << "round " << round << "\n" << a.output;
      EXPECT_TRUE(has(a.output, "row 2: " + up + "-ID=2 DXF-LAYER=ROADS")) << "round " << round << "\n" << a.output;
      // ROADS gives two arcs, so a third row would be a stray one.
      EXPECT_FALSE(has(a.output, "row 3:")) << "round " << round << "\n" << a.output;
      EXPECT_FALSE(has(a.output, other + "-ID")) << "round " << round << "\n" << a.output;
      Outcome x = gvdump({"table", "tablo", up + ".XCODE"});
      ASSERT_EQ(x.exit, 0) << "round " << round << "\n" << x.output;
      EXPECT_TRUE(has(x.output, "row 1: " + up + "-ID=1 DXF-LAYER=WELLS")) << "round " << round << "\n" << x.output;
    }
  }
}

}  // namespace
