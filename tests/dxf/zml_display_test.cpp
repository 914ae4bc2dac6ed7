// dxfimport's prompts with the terminal, menu and thread directives typed: without the windowed
// menus no terminal is accepted, so the windowed directives are refused; a thread created with a
// ZML file answers the layer prompts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfDisplay : public DxfWorkspace {};

TEST_F(DxfDisplay, WindowedDirectivesNeedATerminal) {
  std::ofstream((dir_ / "pd.menu").string()) << "1\nROADS arcs\n";
  std::ofstream((dir_ / "shown.txt").string()) << "text\n";
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "shown"},
                      "&terminal 9999\n&popup shown.txt\n&dalines 5\n&menu pd.menu\n&pause &seconds 0\n"
                      "&pause\nthis line answers the pause\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("Unknown terminal type 9999"), std::string::npos) << r.output;
  std::size_t refused = 0;
  for (std::size_t at = r.output.find("Terminal type has not been set with the &TERMINAL directive");
       at != std::string::npos; at = r.output.find("Terminal type has not been set with the &TERMINAL directive", at + 1))
    ++refused;
  EXPECT_EQ(refused, 3u) << r.output;
  EXPECT_NE(r.output.find("Hit <return> to continue"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("this line answers the pause"), r.output.rfind("this line answers the pause"));
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

TEST_F(DxfDisplay, AThreadRunsTheLayersFile) {
  std::ofstream((dir_ / "layers.zml").string()) << "&args a\n%a% arcs\nend\ny\n";
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "threaded"},
                      "&thread &create t1 &run layers ROADS\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(r.output.find("ZML ERROR"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

}  // namespace
