// SHOW lines in the projection file that dlgconvert checks: each answers with the value of the
// definition read so far.
#include <gtest/gtest.h>

#include "tests/dlg/dlgfixture.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

TEST(DlgconvertShow, ProjectionFileShowLinesAreAnswered) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/roads"), {{11, 1, 2, 0, 0, {0, 0, 1000, 250}}}, {}));
  dlgFixWrite(d.file("show.prj"),
              "INPUT\nPROJECTION STATEPLANE\nFIPSZONE 3301\nSHOW ZONE\nSHOW FIPSZONE\n"
              "DENSIFY NO\nSHOW DENSIFY\nSHOW FLIP\nSHOW PROJECTION\nPARAMETERS\n");
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "show.prj"}, d.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  for (const char* answer : {"\n13301\n", "\n3301\n", "\nNO\n", "\nSTATEPLANE\n"})
    EXPECT_NE(("\n" + r.output).find(answer), std::string::npos) << answer << "\n" << r.output;
  EXPECT_EQ(r.output.find("Usage: SHOW"), std::string::npos) << r.output;
}
