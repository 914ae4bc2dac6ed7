// dxfimport's layer prompt switching to another workspace with &WORKSPACE: the ZML lines on
// standard input report the new workspace and list the items and layer names of a table that
// only that workspace holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace fs = std::filesystem;

namespace {

class DxfWorkspaceSwitch : public DxfWorkspace {};

TEST_F(DxfWorkspaceSwitch, WorkspaceDirectiveSwitchesAndLists) {
  // The fixture workspace: a coverage and its TABLO tables, moved into "field".
  Outcome first = gavexec({"dxfimport", fixture("two_layers.dxf"), "sites"}, "$rest\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  fs::create_directories(dir_ / "field");
  fs::rename(dir_ / "tablo", dir_ / "field" / "tablo");
  fs::rename(dir_ / "sites", dir_ / "field" / "sites");

  // The new coverage is named by its full path.
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), (dir_ / "again").string()},
                      "&workspace field\n"
                      "&type WS=[entryname [show &workspace]]\n"
                      "&type COVS=[listfile * -coverage]\n"
                      "&type ITEMS=[listitem tablo!sites.acode -tablo -character]\n"
                      "&type LAYER=[iteminfo tablo!sites.acode -tablo dxf-layer]\n"
                      "[listunique tablo!sites.acode -tablo dxf-layer] arcs\n"
                      "end\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("WS=field"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("COVS=sites"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ITEMS=DXF-LAYER DXF-TYPE DXF-HANDLE"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("LAYER=31,31,C,0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;

  // A workspace that does not exist is reported and the run goes on where it was.
  Outcome bad = gavexec({"dxfimport", fixture("two_layers.dxf"), "third"},
                        "&workspace nowhere\n[upcase roads] arcs\nend\ny\n");
  EXPECT_NE(bad.output.find("Workspace nowhere does not exist"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("2 Arcs written."), std::string::npos) << bad.output;
}

// [SHOW &WORKSPACE] answers a name that &WORKSPACE takes back: a workspace under directories
// with capitals keeps them, and its own name is lower-cased only where that is the same directory.
TEST_F(DxfWorkspaceSwitch, TheWorkspaceAnswerNamesTheWorkspace) {
  fs::create_directories(dir_ / "Ann" / "Survey");
  fs::create_directories(dir_ / "Ann" / "Twin");
  fs::create_directories(dir_ / "Ann" / "twin");  // another directory: not the answer for Twin
  const std::string ann = (dir_ / "Ann").string();
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "c1"},
                      "&workspace Ann/Survey\n"
                      "&sv w = [show &workspace]\n"
                      "&type W1=%w%\n"
                      "&workspace ..\n"
                      "&workspace %w%\n"
                      "&type W2=[show &workspace]\n"
                      "&workspace ../Twin\n"
                      "&type W3=[show &workspace]\n"
                      "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("W1=" + ann + "/Survey\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("W2=" + ann + "/Survey\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("W3=" + ann + "/Twin\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("does not exist"), std::string::npos) << r.output;
}

TEST_F(DxfWorkspaceSwitch, RelativeCoverageStaysInTheWorkspaceItWasBegunIn) {
  // A workspace to switch to at the layer prompt, after the coverage was begun here.
  fs::create_directories(dir_ / "field" / "tablo");
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "again"},
                      "&workspace field\n$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "again" / "arc.adf")) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "again" / "bnd.adf")) << r.output;
  EXPECT_FALSE(fs::exists(dir_ / "field" / "again")) << r.output;
  // Its tables are beside it, in the first workspace's TABLO directory.
  EXPECT_EQ(runShell("grep -ac AGAIN.ACODE tablo/gav.dir", dir_).output, "1\n");
  EXPECT_FALSE(fs::exists(dir_ / "field" / "tablo" / "gav.dir"));
}

}  // namespace
