// &DESCRIBE of an image typed at dxfimport's layer prompt: the IMG$ variables give the values
// of the "Description of Image" report, and a name that is no data set leaves none set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfImageDescribe : public DxfWorkspace {};

TEST_F(DxfImageDescribe, ImageVariablesAfterDescribe) {
  {
    std::ofstream p(dir_ / "g.pgm", std::ios::binary);
    p << "P5\n10 6\n255\n" << std::string(60, char(90));
  }
  Outcome tiff = runShell("pnmtotiff g.pgm > g.tif 2>/dev/null", dir_);
  if (tiff.exit != 0) GTEST_SKIP() << "netpbm (pnmtotiff) is not installed";
  {
    std::ofstream w(dir_ / "g.tfw");
    w << "2\n0\n0\n-2\n101\n199\n";
  }
  std::filesystem::create_directories(dir_ / "elev");
  {
    std::ofstream g(dir_ / "elev/grid.hdr");
    g << "GRID\nCELLSIZE 10 10\nBOX 100 200 400 350\n";
  }
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "imgcov"},
                      "&describe g.tif\n"
                      "&type rows %IMG$NROWS% cols %IMG$NCOLS% type %IMG$TYPE% xmin %IMG$XMIN%\n"
                      "&type format %IMG$FORMAT% map %IMG$COLORMAP% name %IMG$IMAGE%\n"
                      "&describe elev\n"
                      "&type grid %IMG$FORMAT% %IMG$NROWS% %IMG$NCOLS% %IMG$DX% %IMG$YMAX%\n"
                      "&describe nothing.tif\n"
                      "&type after %IMG$NROWS%\n"
                      "&describe\n"
                      "roads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "rows 6 cols 10 type GRAYSCALE xmin 100")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "format TIFF map .FALSE. name g.tif")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "grid GRID 15 30 10 350")) << r.output;
  // No data set of that name: quietly nothing described, and the earlier values are gone.
  EXPECT_TRUE(has(r.output, "Variable not set by previous &DESCRIBE directive")) << r.output;
  EXPECT_FALSE(has(r.output, "after 6")) << r.output;
  EXPECT_TRUE(has(r.output, "&DESCRIBE <geo_dataset>")) << r.output;
  EXPECT_TRUE(has(r.output, "2 Arcs written.")) << r.output;
}

}  // namespace
