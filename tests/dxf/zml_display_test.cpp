// dxfimport's prompts with the terminal, menu and thread directives typed: the terminal "9999"
// is accepted and the windowed directives with it, but a windowed menu gives no pick without
// windows; a thread created with a ZML file answers the layer prompts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfDisplay : public DxfWorkspace {};

TEST_F(DxfDisplay, WindowedDirectivesWithATerminalWithoutWindows) {
  std::ofstream((dir_ / "pd.menu").string()) << "1\nROADS arcs\n";
  std::ofstream((dir_ / "shown.txt").string()) << "text\n";
  // The paged file waits for the user at its end (Quit ends it); the menu window is closed; the
  // pause is answered in its "Pause" form.
  std::ofstream((dir_ / "events.txt").string()) << "click left GAV#1004\nclose Pulldown\ndump Pause "
                                                << (dir_ / "pause.txt").string() << "\nclick left Pause#2\n";
  Outcome r = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "shown"},
                          "&terminal 9999\n&popup shown.txt\n&dalines 5\n&menu pd.menu\n&pause &seconds 0\n"
                          "&pause\nroads arcs\nend\ny\n",
                          {{"GAV_WIN32_SCRIPT", (dir_ / "events.txt").string()}});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(r.output.find("Unknown terminal type 9999"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Terminal type has not been set with the &TERMINAL directive"), std::string::npos) << r.output;
  // The pulldown opens as a window; closed by the user, its source ends and the terminal takes over.
  EXPECT_EQ(r.output.find("Unable to get input from menu"), std::string::npos) << r.output;
  // Messages show in windows in this class: the pause asks in its form and takes no typed line.
  std::ifstream pause((dir_ / "pause.txt").string());
  std::string form((std::istreambuf_iterator<char>(pause)), std::istreambuf_iterator<char>());
  EXPECT_NE(form.find("\"Press OK to continue\" class static id 1"), std::string::npos) << form;
  EXPECT_EQ(r.output.find("Press OK to continue"), std::string::npos) << r.output;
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
