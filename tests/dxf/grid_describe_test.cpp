// &DESCRIBE of a grid and of a grid stack from a ZML file at dxfimport's layer prompt: GRD$,
// LAT$ and IMG$ of the grid, STK$ of the stack, the projection texts and the file's own state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfGridDescribe : public DxfWorkspace {
 protected:
  bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
};

TEST_F(DxfGridDescribe, GridStackProjectionAndFileState) {
  write(dir_ / "elev/grid.hdr", "GRID\nCELLSIZE 10 10\nBOX 100 200 400 350\nTYPE FLOAT\n");
  write(dir_ / "slope/grid.hdr", "GRID\nCELLSIZE 10 10\nBOX 0 0 300 300\n");
  write(dir_ / "stk/stack.hdr", "STACK\nCELLSIZE 10 10\nBOX 0 0 1000 1000\nTYPE FLOAT\nINDEX 16\nLAYER elev\nLAYER slope\n");
  write(dir_ / "go.zml",
        "&describe elev\n"
        "&type grid %GRD$NCOLS% %GRD$NROWS% %GRD$TYPE% %LAT$XMIN% %LAT$YMAX% %IMG$FORMAT% %GRD$GRID%\n"
        "&describe stk\n"
        "&type stack %STK$NLAYERS% %STK$NCOLS% %STK$NROWS% %STK$XMIN% %STK$TYPE% %STK$STK_BYTES%\n"
        "&type prj :%PRJ$NAME%:\n"
        "&type file %ZML$FILE% line %ZML$LINE%\n"
        "roads arcs\nend\ny\n");
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "gridcov"},
                      "&type before :%PRJ$NAME%:\n&run go.zml\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "Variable not set by previous &DESCRIBE directive")) << r.output;
  EXPECT_TRUE(has(r, "grid 30 15 2 105 345 GRID elev")) << r.output;
  // The common area of the stack is where both layers lie: 100..300 by 200..300.
  // The stack's own type and index record size.
  EXPECT_TRUE(has(r, "stack 2 20 10 100 2 16")) << r.output;
  EXPECT_TRUE(has(r, "prj ::")) << r.output;
  EXPECT_TRUE(has(r, "file go.zml line 6")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  // The grid description comes back in the next command without its flag.
  Outcome next = gavexec({"dxfimport", fixture("two_layers.dxf"), "nextcov"},
                         "&type next %GRD$NCOLS%\nroads arcs\nend\ny\n");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_FALSE(has(next, "next 30")) << next.output;
  EXPECT_TRUE(has(next, "Variable not set by previous &DESCRIBE directive")) << next.output;
}

TEST_F(DxfGridDescribe, CoverageValuesAnswerTheLayerPrompt) {
  Outcome made = gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, "roads arcs\nend\ny\n");
  ASSERT_EQ(made.exit, 0) << made.output;
  write(dir_ / "go.zml",
        "&describe first\n"
        "&type arcs %DSC$ARCS% points %DSC$POINTS% edit %DSC$QEDIT% precision %DSC$PRECISION% name %DSC$COVER%\n"
        "&sv kind = arcs\n"
        "&if %DSC$ARCS% = 2 &then &sv layer = roads\n"
        "%layer% %kind%\n"
        "end\ny\n");
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "second"},
                      "&type before %DSC$ARCS%\n&run go.zml\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "Variable not set by previous &DESCRIBE directive")) << r.output;
  EXPECT_TRUE(has(r, "arcs 2 points 0 edit .FALSE. precision DOUBLE name first")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  // The coverage description comes back in the next command without its flag.
  Outcome next = gavexec({"dxfimport", fixture("two_layers.dxf"), "third"},
                         "&type next %DSC$ARCS%\nroads arcs\nend\ny\n");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_FALSE(has(next, "next 2")) << next.output;
  EXPECT_TRUE(has(next, "Variable not set by previous &DESCRIBE directive")) << next.output;
}

}  // namespace
