// Waits that end when their window is closed: a paging listing inside the application frame
// whose frame the user closes ends as if Quit had been pressed, with no further wait, and the
// command goes on with the next typed line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {
class DxfClosedWaits : public DxfWorkspace {};

TEST_F(DxfClosedWaits, ClosingTheFrameEndsAPagingListing) {
  {
    std::ofstream list(path("list.txt"));
    for (int i = 1; i <= 50; ++i) list << "line " << i << "\n";
  }
  // The listing waits at its 36th line; the frame is closed there, and no event is left after.
  write("events.txt", "dump GAV " + path("page.txt") + "\nclose GAV/TABLO\n");
  Outcome r = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "framed"},
                          "&terminal 9999\n&popup list.txt\nroads arcs\nend\ny\n",
                          {{"GAV_WIN32_SCRIPT", path("events.txt")}, {"GAVMDIAPP", "on"}});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(r.output.find("End of window input"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(read("page.txt").find("\"line 36\" selected"), std::string::npos) << read("page.txt");
}
}  // namespace
