// Sessions of two or three commands through gavexec: a ZML file still running when a command
// ends, a key menu answering a command's last prompt, a watch file, a user file, a large
// variable store and an encoded file's header all go on whole in the next command, also when
// it starts in another directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"

namespace fs = std::filesystem;

namespace {
class ZmlSession : public ::testing::Test {
 protected:
  std::string drawing() const { return std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf"; }
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((ws_.path() / name).parent_path());
    std::ofstream(ws_.path() / name) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(ws_.path() / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // dxfimport of the drawing into the coverage, with the typed input.
  RunResult import(const std::string& cover, const std::string& input) const {
    return ws_.run("dxfimport", {drawing(), cover}, input);
  }
  // The same started in a subdirectory of the workspace, with the same session and workspace.
  RunResult importFrom(const std::string& sub, const std::string& cover, const std::string& input) const {
    fs::create_directories(ws_.path() / sub);
    return runProgram(binPath("gavexec"),
                      {"--session", ws_.file(".gav"), "--workspace", ws_.path().string(), "dxfimport",
                       drawing(), cover},
                      ws_.path() / sub, {}, input);
  }
  CommandWorkspace ws_;
};

// outer.zml runs inner.zml, which answers the first import, waits through a dimeconvert that
// fails and answers the second; outer then goes on in a third command.
TEST_F(ZmlSession, AFileStillRunningAnswersTheCommandsOnBothSidesOfADimeconvert) {
  write("outer.zml", "&run inner.zml\n&type outer after inner %.g%\n");
  write("inner.zml", "&sv .g = seen\nroads arcs\nend\ny\n&type second %.g%\nwells points\nend\ny\n");
  for (const std::string caching : {"", "&kfile&\n"}) {
    SCOPED_TRACE(caching.empty() ? "cached" : "not cached");
    std::string tag = caching.empty() ? "c" : "n";
    RunResult first = import(tag + "first", caching + "&run outer.zml\n");
    ASSERT_EQ(first.exit, 0) << first.output;
    EXPECT_FALSE(has(first.output, "ZML FATAL")) << first.output;
    EXPECT_TRUE(has(first.output, "2 Arcs written.")) << first.output;
    EXPECT_GT(fs::file_size(ws_.path() / ".gav" / "zml.state"), 16u);
    RunResult dime = ws_.run("dimeconvert", {"2", tag + "other", "missing.dime"});
    EXPECT_EQ(dime.exit, 1) << dime.output;
    RunResult second = import(tag + "second", "");
    ASSERT_EQ(second.exit, 0) << second.output;
    EXPECT_TRUE(has(second.output, "second seen")) << second.output;
    EXPECT_TRUE(has(second.output, "2 Labels written.")) << second.output;
    EXPECT_FALSE(has(second.output, "outer after inner"));
    RunResult third = import(tag + "third", "roads arcs\nend\ny\n");
    ASSERT_EQ(third.exit, 0) << third.output;
    EXPECT_TRUE(has(third.output, "outer after inner seen")) << third.output;
  }
}

TEST_F(ZmlSession, AFileRemovedBetweenCommandsCannotBeReopened) {
  write("outer.zml", "&run inner.zml\n");
  write("inner.zml", "roads arcs\nend\ny\n&type second\nwells points\nend\ny\n");
  ASSERT_EQ(import("first", "&run outer.zml\n").exit, 0);
  fs::remove(ws_.path() / "inner.zml");
  RunResult r = import("typed", "wells points\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Unable to reopen ZML file")) << r.output;
  EXPECT_FALSE(has(r.output, "ZML FATAL")) << r.output;
  EXPECT_TRUE(has(r.output, "2 Labels written.")) << r.output;
}

// The key menu started by go.zml answers the last prompt (the confirmation) with its key; the
// command ends with go.zml below the menu on the source stack.
TEST_F(ZmlSession, AKeyMenuFromAFileAnsweringTheLastPromptKeepsTheSession) {
  write("go.zml", "roads arcs\nend\n&menu keys.menu &key\n&type after the menu\n");
  write("keys.menu", "4\n0\na y\nb wells points\n");
  RunResult first = import("first", "&run go.zml\na\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_FALSE(has(first.output, "ZML FATAL")) << first.output;
  EXPECT_TRUE(has(first.output, "2 Arcs written.")) << first.output;
  ASSERT_TRUE(ws_.exists(".gav/zml.state"));
  EXPECT_GT(fs::file_size(ws_.path() / ".gav" / "zml.state"), 16u);
  RunResult second = import("second", "wells points\nend\ny\n");
  ASSERT_EQ(second.exit, 0) << second.output;
  EXPECT_TRUE(has(second.output, "after the menu")) << second.output;
  EXPECT_TRUE(has(second.output, "2 Labels written.")) << second.output;
}

TEST_F(ZmlSession, AWatchFileRecordsTheLinesOfBothCommands) {
  RunResult first = import("first", "&watch s.wat\nroads arcs\nend\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  RunResult second = importFrom("sub", "second", "&watch &display\n&type typed next\nwells points\nend\ny\n");
  ASSERT_EQ(second.exit, 0) << second.output;
  EXPECT_TRUE(has(second.output, "Watch file is " + ws_.file("s.wat"))) << second.output;
  EXPECT_FALSE(fs::exists(ws_.path() / "sub" / "s.wat"));
  std::string watch = read("s.wat");
  for (const char* line : {"|> roads arcs <|", "|> &type typed next <|", "|> wells points <|"})
    EXPECT_TRUE(has(watch, line)) << line << "\n" << watch;
  EXPECT_LT(watch.find("roads arcs"), watch.find("wells points")) << watch;
}

TEST_F(ZmlSession, AUserFileReadsItsThirdRecordFromAnotherDirectory) {
  write("data.txt", "one\ntwo\nthree\nfour\n");
  RunResult first = import("first", "&sv .u = [open data.txt .st -read]\n"
                                    "&type got [read %.u% .rs] [read %.u% .rs]\nroads arcs\nend\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_TRUE(has(first.output, "got one two")) << first.output;
  write("sub/data.txt", "other\nfile\nhere\n");
  RunResult second = importFrom("sub", "second", "&type third [read %.u% .rs] status %.rs%\n&listfiles\n"
                                                 "wells points\nend\ny\n");
  ASSERT_EQ(second.exit, 0) << second.output;
  EXPECT_TRUE(has(second.output, "third three status 0")) << second.output;
  EXPECT_TRUE(has(second.output, "File " + ws_.file("data.txt"))) << second.output;
}

// 120,000 global variables grow the string pool past the handles that parked strings use; the
// third command still parks a quoted string and reads both sets.
TEST_F(ZmlSession, VariablesSetAcrossTwoCommandsLeaveTheNextCommandRunning) {
  write("a.zml", "&do i = 1 &to 60000\n&sv .a%i% = %i%\n&end\n");
  write("b.zml", "&do i = 1 &to 60000\n&sv .b%i% = %i%\n&end\n");
  RunResult first = import("first", "&run a.zml\nroads arcs\nend\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  RunResult second = import("second", "&run b.zml\nroads arcs\nend\ny\n");
  ASSERT_EQ(second.exit, 0) << second.output;
  EXPECT_FALSE(has(second.output, "string pool")) << second.output;
  RunResult third = import("third", "&type hello %.a5% %.b60000%\n&type 'quoted text'\nroads arcs\nend\ny\n");
  ASSERT_EQ(third.exit, 0) << third.output;
  EXPECT_TRUE(has(third.output, "hello 5 60000")) << third.output;
  EXPECT_TRUE(has(third.output, "quoted text")) << third.output;
  EXPECT_FALSE(has(third.output, "unallocated string handle")) << third.output;
}

TEST_F(ZmlSession, AQuotedHeaderIsShownByListheader) {
  write("s.zml", "roads arcs\nend\ny\n");
  RunResult encode = import("none", "&encode &encrypt s.zml 'my header text' and more\n");
  ASSERT_TRUE(ws_.exists("s.ezf")) << encode.output;
  RunResult list = import("first", "&encode &listheader s.ezf\n&run s\n");
  ASSERT_EQ(list.exit, 0) << list.output;
  EXPECT_TRUE(has(list.output, "'my header text' and more")) << list.output;
  EXPECT_FALSE(has(list.output, "$$$")) << list.output;
  EXPECT_TRUE(has(list.output, "2 Arcs written.")) << list.output;
}
}  // namespace

namespace {
// Each way the interpreter stops a command short: a ZML file that runs itself until its line
// outgrows the limit, a source stack left deep by a key menu and a file when the input ends,
// and the end of the input inside a running file. The next command runs on the state.
TEST_F(ZmlSession, ACommandEndedShortLeavesTheNextOneRunning) {
  write("self.zml", "&sv .n = %.n%x\n&run self.zml\n");
  write("menu.zml", "&menu keys.menu &key\n");
  write("keys.menu", "4\n0\na roads arcs\n");
  write("pause.zml", "&pause\n&type never\n");
  struct Case {
    const char* name;
    std::string input;
    const char* message;
  } cases[] = {
      {"recursion", "&sv .n = x\n&run self.zml\n", "Check for recursion"},
      {"menu at the end of input", "&run menu.zml\n", "End of input at the layer prompt"},
      {"end of input in a file", "&run pause.zml\n", "End of input at the layer prompt"},
  };
  ASSERT_EQ(import("first", "&sv .kept = yes\nroads arcs\nend\ny\n").exit, 0);
  int round = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::string n = std::to_string(++round);
    RunResult failed = import("failed" + n, k.input);
    EXPECT_TRUE(has(failed.output, k.message)) << failed.output;
    EXPECT_FALSE(has(failed.output, "ZML FATAL")) << failed.output;
    RunResult next = import("next" + n, "&type next %.kept%\nroads arcs\nend\ny\n");
    ASSERT_EQ(next.exit, 0) << next.output;
    EXPECT_TRUE(has(next.output, "next yes")) << next.output;
    EXPECT_TRUE(has(next.output, "2 Arcs written.")) << next.output;
  }
}
}  // namespace
