// The ZML environment between commands run through gavexec in one session directory: a ZML
// file still running when dxfimport ends continues in the next one with its variables, across
// a dimeconvert and a dxfdescribe; a failed conversion keeps the state; a removed file falls
// back to the terminal; a damaged state ends the next command fatally and is then set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "tests/dxf/dxfrun.h"

namespace fs = std::filesystem;

namespace {
class DxfZmlEnv : public DxfWorkspace {
 protected:
  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  std::string state() { return (dir_ / ".gav" / "zml.state").string(); }
  std::vector<int32_t> stateWords() {
    std::vector<int32_t> w;
    EXPECT_EQ(gvWordFileRead(state(), w), 0);
    return w;
  }
  bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  const std::string go_ = "&sv .g = seen\n&sv l = here\nroads arcs\nend\ny\n"
                          "&type second %.g% %l%\nwells points\nend\ny\n";
};
}  // namespace

TEST_F(DxfZmlEnv, ARunningFileContinuesInTheNextCommand) {
  writeFile("go.zml", go_);
  Outcome first = gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, "&run go.zml\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_TRUE(has(first, "2 Arcs written.")) << first.output;
  EXPECT_FALSE(has(first, "second"));
  std::vector<int32_t> kept = stateWords();
  // A command without the interpreter, failing after it took its state, leaves the ZML part.
  Outcome dime = gavexec({"dimeconvert", "2", "other", "missing.dime"});
  EXPECT_NE(dime.exit, 0) << dime.output;
  EXPECT_EQ(stateWords(), kept);
  Outcome second = gavexec({"dxfimport", fixture("two_layers.dxf"), "second"});
  ASSERT_EQ(second.exit, 0) << second.output;
  EXPECT_TRUE(has(second, "second seen here")) << second.output;
  EXPECT_TRUE(has(second, "2 Labels written.")) << second.output;
  Outcome cov = gvdump({"coverage", "second"});
  EXPECT_NE(cov.output.find("label 1 id 1"), std::string::npos) << cov.output;
  // dxfdescribe reads no line; it hands the environment on as it came.
  Outcome describe = gavexec({"dxfdescribe", fixture("two_layers.dxf")});
  ASSERT_EQ(describe.exit, 0) << describe.output;
  Outcome third = gavexec({"dxfimport", fixture("two_layers.dxf"), "third"},
                          "&type still %.g%\nroads arcs\nend\ny\n");
  ASSERT_EQ(third.exit, 0) << third.output;
  EXPECT_TRUE(has(third, "still seen")) << third.output;
}

TEST_F(DxfZmlEnv, AFailedConversionKeepsTheState) {
  Outcome failed = gavexec({"dxfimport", fixture("two_layers.dxf"), "none"}, "&sv .kept = yes\n");
  EXPECT_EQ(failed.exit, 1) << failed.output;
  Outcome next = gavexec({"dxfimport", fixture("two_layers.dxf"), "next"},
                         "&type kept %.kept%\nroads arcs\nend\ny\n");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "kept yes")) << next.output;
}

TEST_F(DxfZmlEnv, ARemovedFileGivesTheTerminalBack) {
  writeFile("go.zml", go_);
  ASSERT_EQ(gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, "&run go.zml\n").exit, 0);
  fs::remove(dir_ / "go.zml");
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "typed"}, "wells points\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "Unable to reopen ZML file")) << r.output;
  EXPECT_TRUE(has(r, "Resetting ZML input source to &TTY")) << r.output;
  EXPECT_FALSE(has(r, "second seen here"));
  EXPECT_TRUE(has(r, "2 Labels written.")) << r.output;
}

TEST_F(DxfZmlEnv, ADamagedStateEndsTheNextCommandAndIsSetAside) {
  ASSERT_EQ(gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, "&sv .g = 1\nroads arcs\nend\ny\n").exit, 0);
  std::vector<int32_t> good = stateWords();
  ASSERT_GT(good.size(), 3000u);
  // Inside the frame (after its length word): section 5 at 13, section 6 after its 2319 words.
  ASSERT_EQ(good[1 + 13], 1);
  ASSERT_EQ(good[1 + 2332], 1);
  // The frame ends with its check word; the damage below keeps the check right, so that the
  // interpreter's own reading finds it, except the flipped byte, which only the check finds.
  int32_t n = good[0];
  auto checked = [](std::vector<int32_t> words) {
    words.push_back(gvFrameCheck(words));
    words.insert(words.begin(), static_cast<int32_t>(words.size()));
    return words;
  };
  std::vector<int32_t> cut = checked(std::vector<int32_t>(good.begin() + 1, good.begin() + 1 + n / 2));
  cut.insert(cut.end(), good.begin() + 1 + n, good.end());
  std::vector<int32_t> pastLimit = checked(std::vector<int32_t>(good.begin() + 1, good.begin() + n));
  pastLimit[1 + 2333] = 9;  // a user-file mode
  pastLimit[n] = gvFrameCheck(std::span<const int32_t>(pastLimit).subspan(1, static_cast<std::size_t>(n - 1)));
  pastLimit.insert(pastLimit.end(), good.begin() + 1 + n, good.end());
  std::vector<int32_t> flipped = good;
  flipped[1 + 100] ^= 0x10000;
  int round = 0;
  for (const auto& damaged : {cut, pastLimit, flipped}) {
    std::string name = "fresh" + std::to_string(++round);
    ASSERT_EQ(gvWordFileWrite(state(), damaged), 0);
    Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "broken"}, "roads arcs\nend\ny\n");
    EXPECT_EQ(r.exit, 2) << r.output;
    EXPECT_TRUE(has(r, round == 3 ? "Cannot read session state (ZMLRCV)" : "End of SFILE (")) << r.output;
    EXPECT_TRUE(fs::exists(state() + ".refused"));
    EXPECT_FALSE(exists("broken"));
    Outcome fresh = gavexec({"dxfimport", fixture("two_layers.dxf"), name}, "&type [%.g%]\nroads arcs\nend\ny\n");
    EXPECT_EQ(fresh.exit, 0) << fresh.output;
    EXPECT_FALSE(has(fresh, "[1]")) << fresh.output;
  }
}

TEST_F(DxfZmlEnv, DescribedProjectionTextsLastIntoTheNextCommand) {
  ASSERT_EQ(gavexec({"dxfimport", fixture("two_layers.dxf"), "utm"}, "roads arcs\nend\ny\n").exit, 0);
  std::ofstream(dir_ / "utm" / "prj.adf")
      << "Projection    UTM\nZone          13\nDatum         NAD83\nZunits        NO\n"
         "Units         METERS\nSpheroid      GRS1980\nXshift        0.0000000000\n"
         "Yshift        0.0000000000\nParameters\n";
  Outcome first = gavexec({"dxfimport", fixture("two_layers.dxf"), "other"},
                          "&type (%PRJ$NAME%)\n&describe utm\n"
                          "&type got %PRJ$NAME% %PRJ$ZONE% %PRJ$SPHEROID% (%PRJ$FIPSZONE%)\n"
                          "roads arcs\nend\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_TRUE(has(first, "Variable not set by previous &DESCRIBE directive")) << first.output;
  EXPECT_TRUE(has(first, "got UTM 13 GRS1980 ()")) << first.output;
  ASSERT_EQ(gavexec({"dxfdescribe", fixture("two_layers.dxf")}).exit, 0);
  Outcome next = gavexec({"dxfimport", fixture("two_layers.dxf"), "next"},
                         "&type again %PRJ$NAME% %PRJ$ZONE% %PRJ$DATUM%\nroads arcs\nend\ny\n");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "again UTM 13 NAD83")) << next.output;
}
