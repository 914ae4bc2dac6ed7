// What a user sees on a first run: a file that cannot be opened is named with the reason, and
// answers piped to a prompting command are written after their prompts, one a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// Runs gavexec in dir with its session in dir/.gav, so relative file names in args resolve in the
// test's own directory. Calls with the same dir build on each other: a coverage one run imports is
// there for the next to export. The session option goes in front because gavexec's own options
// come before the command word. The input string takes the place of a user typing; an empty one
// gives a prompt no answer.
RunResult withInput(const std::vector<std::string>& args, const fs::path& dir, const std::string& input) {
  std::vector<std::string> a{"--session", (dir / ".gav").string()};
  a.insert(a.end(), args.begin(), args.end());
  return runProgram(binPath("gavexec"), a, dir, {}, input);
}
// The message is in the output and the reason stands on the line right after it.
void expectReasonAfter(const std::string& out, const std::string& message, const std::string& reason,
                       const std::string& what) {
  // The message may be just the start or the middle of its line; the search for the newline skips
  // what follows it. The ASSERTs leave only this helper, so the calling test goes on with its next
  // case.
  std::size_t at = out.find(message);
  ASSERT_NE(at, std::string::npos) << what << "\n" << out;
  std::size_t next = out.find('\n', at);
  ASSERT_NE(next, std::string::npos) << what << "\n" << out;
  std::size_t end = out.find('\n', next + 1);
  // With "Could not open adir\nIs a directory\n", at is 0, next is 19 and end is 34, so 14
  // characters from position 20 are taken. Without a closing newline npos is passed on as the
  // length and takes the rest. A message on the last line gives an empty line, which fails the
  // check below.
  std::string line = out.substr(next + 1, end == std::string::npos ? end : end - next - 1);
  EXPECT_TRUE(has(line, reason)) << what << ": " << line << "\n" << out;
}
}  // namespace

TEST(NewcomerMessages, AnInputThatCannotBeOpenedIsNamedWithTheReason) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string message;  // the message naming the file
    std::string reason;   // the line after it
  };
  TempDir d;
  // The directory has to exist, or its row would meet the reason of a missing file instead of "Is
  // a directory".
  fs::create_directories(d.path() / "adir");
  // Only the design file row supplies answers. The message is matched as part of a line, so the
  // DLG row can stop at its comma. In the VDX row the message is a general one, and the file name
  // stands in the reason line.
  const std::vector<Case> cases = {
      {"design file", {"igdsimport", "nothere.dgn", "roads"}, "end\ny\n", "Could not open nothere.dgn",
       "No such file or directory"},
      {"drawing", {"dxfimport", "nothere.dxf", "sites"}, "", "Error opening nothere.dxf", "No such file or directory"},
      {"drawing described", {"dxfdescribe", "nothere.dxf"}, "", "Could not open nothere.dxf",
       "No such file or directory"},
      {"directory as drawing", {"dxfdescribe", "adir"}, "", "Could not open adir", "Is a directory"},
      {"DIME file", {"dimeconvert", "2", "streets", "nothere.dime"}, "", "Cannot open DIME file nothere.dime",
       "No such file or directory"},
      {"DLG file", {"dlgconvert", "2", "2", "nothere.dlg", "roads"}, "", "Unable to open DLG file nothere.dlg,",
       "No such file or directory"},
      {"VDX header", {"vdxconvert", "VDX", "nothere.abc", "ws"}, "", "ERRORS during conversion.",
       "nothere.abc: No such file or directory"},
  };
  for (const Case& c : cases) {
    RunResult r = withInput(c.args, d.path(), c.input);
    // Any non-zero status will do here; the wording is what the row pins down.
    EXPECT_NE(r.exit, 0) << c.what << "\n" << r.output;
    expectReasonAfter(r.output, c.message, c.reason, c.what);
  }
  // Checked once after the loop, since all rows share one directory: roads is the output named by
  // the igdsimport and dlgconvert rows, sites by the dxfimport row.
  EXPECT_FALSE(fs::exists(d.path() / "roads")) << "no coverage is left by a failed open";
  EXPECT_FALSE(fs::exists(d.path() / "sites"));
}

TEST(NewcomerMessages, PipedAnswersAreWrittenAfterTheirPromptsOneALine) {
  TempDir d;
  RunResult r = withInput({"dxfimport", std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf", "sites"},
                          d.path(), "roads arcs\nwells points textannotations\nend\ny\n");
  // The export further down reads this sites coverage, so nothing after a failed import would mean
  // anything.
  ASSERT_EQ(r.exit, 0) << r.output;
  // The four input lines meet four prompts in order: two layers, the end that closes the list, and
  // the y that accepts it.
  for (const char* line : {"Enter the 1st layer and options: roads arcs",
                           "Enter the 2nd layer and options: wells points textannotations",
                           "Enter the 3rd layer and options: end",
                           "Do you wish to use the above layers and options (Y/N): y"})
    EXPECT_TRUE(hasLine(r.output, line)) << line << "\n" << r.output;

  // An input of the export that cannot be opened: the seed design file.
  RunResult x = withInput({"igdsexport", "sites", "out.dgn", "0", "2", "nothere.dgn"}, d.path(), "");
  EXPECT_NE(x.exit, 0) << x.output;
  EXPECT_TRUE(has(x.output, "Cannot open input IGDS seed file nothere.dgn\n")) << x.output;
  // One string across both lines pins the order: the reason follows the closing words directly,
  // with nothing between.
  EXPECT_TRUE(has(x.output, "Conversion failed\nError: nothere.dgn: No such file or directory\n")) << x.output;
  EXPECT_FALSE(fs::exists(d.path() / "out.dgn")) << "a failed export leaves no design file";

  // Input that runs dry after a prompt still ends the prompt's line.
  TempDir e;
  // A fresh directory, because d already holds a sites coverage from the first import.
  r = withInput({"dxfimport", std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf", "sites"},
                e.path(), "roads arcs\n");
  EXPECT_NE(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "Enter the 1st layer and options: roads arcs")) << r.output;
  // The only answer went to the first prompt, so this line is the prompt with its trailing blank
  // and nothing after it.
  EXPECT_TRUE(hasLine(r.output, "Enter the 2nd layer and options: ")) << r.output;
}

TEST(NewcomerMessages, AnOutputOrAWorkspaceThatCannotBeMadeIsNamedWithTheReason) {
  TempDir d;
  RunResult made = withInput({"dxfimport", std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf",
                              "sites"},
                             d.path(), "roads arcs\nwells points textannotations\nend\ny\n");
  // Several rows export sites, and need it to exist so that the output is what fails.
  ASSERT_EQ(made.exit, 0) << made.output;
  // adir serves as an output that is a directory and as a workspace without tablo; afile is a
  // plain file to put a session under or in place of.
  fs::create_directories(d.path() / "adir");
  std::ofstream(d.path() / "afile") << "x\n";
  // No input field here: each row runs with empty input.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
    std::string reason;
  };
  const std::vector<Case> cases = {
      // igdsexport and vdxconvert end with the reason, after their last words.
      {"design file in a missing directory", {"igdsexport", "sites", "nodir/out.dgn"}, "Conversion failed",
       "nodir/out.dgn: No such file or directory"},
      {"design file onto a directory", {"igdsexport", "sites", "adir"}, "Conversion failed", "adir: Is a directory"},
      {"DIME file in a missing directory", {"dimeconvert", "1", "sites", "nodir/x.dime"}, "Cannot create nodir/x.dime",
       "No such file or directory"},
      {"DIME export of no coverage", {"dimeconvert", "1", "nocover", "x.dime"}, "Cannot open ARC file for nocover",
       "No such file or directory"},
      {"DLG file in a missing directory", {"dlgconvert", "1", "nodir/x.dlg", "sites"},
       "Unable to open DLG file nodir/x.dlg,", "No such file or directory"},
      {"VDX export of no workspace", {"vdxconvert", "COVER", "nows", "x.abc"}, " Cannot open workspace nows.",
       "No such file or directory"},
      {"VDX export of a plain directory", {"vdxconvert", "COVER", "adir", "x.abc"}, " Cannot open workspace adir.",
       "Not a workspace: it has no tablo directory"},
      {"VDX workspace in a missing directory",
       {"vdxconvert", "VDX", std::string(GAV_SOURCE_DIR) + "/tests/vdx/fixtures/set.abc", "nodir/ws"},
       "ERRORS during conversion.", "nodir/ws: No such file or directory"},
  };
  for (const Case& c : cases) {
    RunResult r = withInput(c.args, d.path(), "");
    EXPECT_NE(r.exit, 0) << c.what << "\n" << r.output;
    expectReasonAfter(r.output, c.message, c.reason, c.what);
  }
  // nodir was the parent in several rows, and no command may create it to make its output fit.
  // adir was named by two rows and must still be empty.
  EXPECT_FALSE(fs::exists(d.path() / "nodir"));
  EXPECT_TRUE(fs::is_empty(d.path() / "adir"));

  // gavexec's own session directory, under a file.
  RunResult r = runProgram(binPath("gavexec"), {"--session", "afile/s", "dxfdescribe", "x.dxf"}, d.path());
  // These runs call gavexec directly, as withInput would add its own session option. Status 64 is
  // gavexec's own, so the refusal comes before the command could look for x.dxf, which does not
  // exist either.
  EXPECT_EQ(r.exit, 64) << r.output;
  expectReasonAfter(r.output, "gavexec: cannot make the session directory afile/s", "Not a directory", "session");
  // The session directory named is itself a file: not a directory (not mkdir's "File exists").
  r = runProgram(binPath("gavexec"), {"--session", "afile", "dxfdescribe", "x.dxf"}, d.path());
  EXPECT_EQ(r.exit, 64) << r.output;
  expectReasonAfter(r.output, "gavexec: cannot make the session directory afile", "Not a directory", "session file");
  EXPECT_FALSE(has(r.output, "File exists")) << r.output;
  // Only the session directory itself is made: a missing parent is refused and not created.
  r = runProgram(binPath("gavexec"), {"--session", "nodir/deeper/s", "dxfdescribe", "x.dxf"}, d.path());
  EXPECT_EQ(r.exit, 64) << r.output;
  expectReasonAfter(r.output, "gavexec: cannot make the session directory nodir/deeper/s: its parent nodir/deeper does not exist",
                    "No such file or directory", "session parent");
  // Neither level may appear, not even the outer nodir.
  EXPECT_FALSE(fs::exists(d.path() / "nodir"));
}

TEST(NewcomerMessages, HelpGoesToStandardOutputAndNamesTheArguments) {
  TempDir d;
  // The shell drops standard error, so the output compared below is standard output alone. The
  // program path is quoted to stay one word; args is not, so that "dxfimport --help" splits into
  // two.
  auto quiet = [&](const std::string& args) {
    return runProgram("/bin/sh", {"-c", "'" + binPath("gavexec") + "' " + args + " 2>/dev/null"}, d.path());
  };
  RunResult r = quiet("--help");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "usage: gavexec [--session DIR] [--workspace DIR] COMMAND ARG ...")) << r.output;
  // Only the start of the list is compared, which leaves room for further commands after it.
  EXPECT_TRUE(has(r.output, "commands: igdsimport igdsexport dxfimport")) << r.output;
  r = quiet("dxfimport --help");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "usage: gavexec dxfimport <DXF file> <output coverage> [DXF-TEXT width]")) << r.output;
  // A mistake is answered on standard error, with gavexec's own status.
  r = quiet("--no-such-option");
  EXPECT_EQ(r.exit, 64);
  EXPECT_EQ(r.output, "");
  // quiet names no session directory, and neither help nor a mistaken option may leave one behind.
  EXPECT_FALSE(fs::exists(d.path() / ".gav"));
}
