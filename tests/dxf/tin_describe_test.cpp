// &DESCRIBE of a TIN typed at dxfimport's layer prompt (dxfdescribe reads no line, so the
// interpreter is reached through dxfimport): the TIN$ variables give the data set's counts,
// extent and z range, a damaged TIN is reported and leaves them, and the TIN description
// lasts into the next command while the image one does not.
#include <gtest/gtest.h>

#include <string>

#include "tests/dxf/dxfrun.h"
#include "tests/tin/tinbuild.h"

namespace {

class DxfTinDescribe : public DxfWorkspace {
 protected:
  bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
};

TEST_F(DxfTinDescribe, TinVariablesAfterDescribeAndInTheNextCommand) {
  TinFixture surf = tinGrid(4, 3, 10.0);
  surf.version = 60100;
  buildTin((dir_ / "surf").string(), surf);
  buildTin((dir_ / "small").string(), tinGrid(2, 2));
  TinFixture traced = tinGrid(3, 2, 5.0);
  traced.hullTraceOnly = true;  // saved after the hull trace alone
  buildTin((dir_ / "traced").string(), traced);
  TinFixture damaged = tinGrid(3, 3);
  damaged.headerNodes = 500;  // more nodes than the node file holds
  buildTin((dir_ / "broken").string(), damaged);
  // A TIN that exists but does not open fails its description; 25 of them in a row do not use
  // up the table of active TINs.
  std::string failures;
  for (int i = 0; i < 25; ++i) failures += "&describe broken\n";
  Outcome first = gavexec({"dxfimport", fixture("two_layers.dxf"), "tincov"},
                          "&type before %TIN$NNODES%\n"
                          "&describe surf\n"
                          "&type tin %TIN$NNODES% %TIN$NTRIS% %TIN$XMIN% %TIN$YMIN% %TIN$XMAX% %TIN$YMAX%\n"
                          "&type z %TIN$ZMIN% %TIN$ZMAX% name %TIN$TIN%\n"
                          "&describe missing\n"
                          "&type kept %TIN$NNODES% %TIN$TIN%\n"
                          "&type cover %DSC$ARCS%\n" +
                              failures +
                              "&describe small\n"
                              "&type small %TIN$NNODES% %TIN$NTRIS%\n"
                              "&describe traced\n"
                              "&type traced %TIN$NNODES% %TIN$NTRIS% %TIN$XMAX% %TIN$YMAX% %TIN$TIN%\n"
                              "&describe surf\n"
                              "roads arcs\nend\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_TRUE(has(first, "Variable not set by previous &DESCRIBE directive")) << first.output;
  EXPECT_FALSE(has(first, "before 12")) << first.output;
  EXPECT_TRUE(has(first, "tin 12 12 0 0 30 20")) << first.output;
  EXPECT_TRUE(has(first, "z 0 70 name surf")) << first.output;
  // A name that is no data set is passed over quietly, and the TIN description stays.
  EXPECT_FALSE(has(first, "TIN missing")) << first.output;
  EXPECT_TRUE(has(first, "kept 12 surf")) << first.output;
  EXPECT_FALSE(has(first, "cover 0")) << first.output;
  EXPECT_TRUE(has(first, "broken is damaged: the node file holds 9 records where 500 are needed.")) << first.output;
  EXPECT_TRUE(has(first, "Unable to load environment for broken")) << first.output;
  EXPECT_TRUE(has(first, "Unable to describe TIN broken")) << first.output;
  EXPECT_FALSE(has(first, "Workspace of 20 exhausted")) << first.output;
  EXPECT_TRUE(has(first, "small 4 2")) << first.output;
  EXPECT_TRUE(has(first, "traced 6 4 10 5 traced")) << first.output;
  EXPECT_TRUE(has(first, "2 Arcs written.")) << first.output;

  Outcome second = gavexec({"dxfimport", fixture("two_layers.dxf"), "next"},
                           "&type next %TIN$NNODES% %TIN$NTRIS% %TIN$TIN%\n"
                           "&type image %IMG$NROWS%\n"
                           "roads arcs\nend\ny\n");
  ASSERT_EQ(second.exit, 0) << second.output;
  EXPECT_TRUE(has(second, "next 12 12 surf")) << second.output;
  EXPECT_TRUE(has(second, "Variable not set by previous &DESCRIBE directive")) << second.output;
}

}  // namespace
