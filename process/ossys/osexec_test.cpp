// OSEXEC routing with fake TABLO and command-processor programs in a test installation's bin:
// each records the program, its directory, its arguments and what came on its standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gvbase/programs.h"
#include "process/ossys/ossys.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// Runs OSEXEC against fake programs and reads back what they recorded. This script appends its
// name, directory, arguments and standard input to the file named by FAKE_LOG, and prints one line
// of its own so that redirected output can be checked. The fixture installs it under four names,
// points GAVHOME and PATH at them and enters a work directory; the tests then pass lines through
// run and compare the log.
const char* kFake =
    "#!/bin/sh\n"
    "{ echo \"prog=$(basename \"$0\")\"; echo \"dir=$(pwd)\";\n"
    "  for a in \"$@\"; do echo \"arg=$a\"; done; echo \"stdin=$(cat)\"; } >> \"$FAKE_LOG\"\n"
    "echo to-stdout\n";

// Gives each test its own installation and work directory. in_ holds the stay in the work
// directory and is released first in TearDown, before dir_ goes.
class OsExec : public testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.path() / "home";
    work_ = dir_.path() / "work";
    fs::create_directories(home_ / "bin");
    fs::create_directories(work_ / "tablo");
    // The name in the record tells the route: the program starter runs the lower-case tablo and
    // gavexec, while the shell finds TABLO or GAV as typed.
    for (const char* p : {"tablo", "gavexec", "TABLO", "GAV"}) {
      std::string path = (home_ / "bin" / p).string();
      std::ofstream(path) << kFake;
      fs::permissions(path, fs::perms::owner_all);
    }
    log_ = (dir_.path() / "log").string();
    setenv("GAVHOME", home_.c_str(), 1);
    setenv("FAKE_LOG", log_.c_str(), 1);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The fakes come first, so that they win over installed programs of the same name.
    setenv("PATH", ((home_ / "bin").string() + ":" + oldPath_).c_str(), 1);
    // Programs given no input file read the test's own standard input: make it empty.
    int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
    in_ = std::make_unique<InDir>(work_);
  }
  void TearDown() override {
    in_.reset();
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("FAKE_LOG");
  }
  std::string log() const { return fileBytes(log_); }
  // Waits for a program started without waiting to write its record.
  std::string logWhenWritten() const {
    // Waits at most 200 times 25 ms, that is 5 seconds. "stdin=" is the last item of a record, so
    // once it is there the earlier ones are too.
    for (int i = 0; i < 200 && log().find("stdin=") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return log();
  }
  int32_t run(const std::string& line, const std::string& input = "") {
    // Starts at a value no test expects, so a status that OSEXEC left unset would show.
    int32_t st = 99;
    OSEXEC(Field::of(line), Field::of(input), st);
    return st;
  }

  TempDir dir_;
  fs::path home_, work_;
  std::string log_, oldPath_;
  std::unique_ptr<InDir> in_;
};
}  // namespace

TEST_F(OsExec, TabloAndCommandProcessorLinesRunWithoutShell) {
  writeLines(work_ / "in.txt", {"typed answer"});
  struct Case {
    std::string line, input, expect;
  };
  // Links in the temporary path are resolved, to match the directory the script reports.
  const std::string w = fs::canonical(work_).string();
  // TABLO alone stays in the current directory, but through GAV it goes to the default one,
  // work/tablo. The quoted words must arrive as one argument, and the typed case of arguments must
  // survive.
  const Case cases[] = {
      {"TABLO ", "", "prog=tablo\ndir=" + w + "\nstdin=\n"},
      {"  tablo", "", "prog=tablo\ndir=" + w + "\nstdin=\n"},
      {"GAV TABLO ", "", "prog=tablo\ndir=" + w + "/tablo\nstdin=\n"},
      {"$GAVHOME/BIN/GAV   $GAVHOME/BIN/TABLO", "", "prog=tablo\ndir=" + w + "/tablo\nstdin=\n"},
      {"TABLO tablo", "in.txt", "prog=tablo\ndir=" + w + "/tablo\nstdin=typed answer\n"},
      {"GAV dxfimport DRAWING 'two words'", "in.txt",
       "prog=gavexec\ndir=" + w + "\narg=dxfimport\narg=DRAWING\narg=two words\nstdin=typed answer\n"},
      {"%GAVHOME%/BIN/GAV igdsimport x", "",
       "prog=gavexec\ndir=" + w + "\narg=igdsimport\narg=x\nstdin=\n"},
  };
  for (const auto& c : cases) {
    // The script appends, so the former case's record has to go first.
    fs::remove(log_);
    EXPECT_EQ(run(c.line, c.input), 0) << c.line;
    EXPECT_EQ(log(), c.expect) << c.line;
  }
}

TEST_F(OsExec, TabloOutputFileAndMissingDirectory) {
  EXPECT_EQ(run("TABLO tablo > Out.LIS"), 0);
  // The output is named from the current directory, lower-cased, before TABLO moves.
  EXPECT_EQ(fileBytes(work_ / "out.lis"), "to-stdout\n");
  EXPECT_NE(log().find("dir=" + fs::canonical(work_).string() + "/tablo\n"), std::string::npos);

  MessageCapture cap;
  // Emptied so that the check below proves that nothing was started.
  fs::remove(log_);
  EXPECT_EQ(run("TABLO nowhere"), -10);
  EXPECT_TRUE(cap.has("TABLO directory cannot be accessed."));
  EXPECT_EQ(log(), "");
}

TEST_F(OsExec, TrailingAmpersandStartsWithoutWaiting) {
  EXPECT_EQ(run("GAV dxfdescribe PLAN &"), 0);
  EXPECT_EQ(logWhenWritten(), "prog=gavexec\ndir=" + fs::canonical(work_).string() +
                                  "\narg=dxfdescribe\narg=PLAN\nstdin=\n");
}

TEST_F(OsExec, OtherLinesGoToTheShell) {
  writeLines(work_ / "x.txt", {"from x"});
  // A "<" sends even a TABLO line to the shell as it stands: the shell finds TABLO on PATH.
  EXPECT_EQ(run("TABLO < x.txt"), 0);
  EXPECT_EQ(log(), "prog=TABLO\ndir=" + fs::canonical(work_).string() + "\nstdin=from x\n");
  // ">" keeps a command-processor line away from the program starter.
  EXPECT_EQ(run("GAV x > gav.out"), 0);
  EXPECT_EQ(fileBytes(work_ / "gav.out"), "to-stdout\n");
  // The shell creates this file, so its name keeps the capital, unlike the lower-cased output name
  // of a TABLO line.
  EXPECT_EQ(run("echo made > Made.txt"), 0);
  EXPECT_EQ(fileBytes(work_ / "Made.txt"), "made\n");
  EXPECT_EQ(gvLastExitStatus(), 0);
  // Status 0 says only that the line ran; the command's own exit code comes from gvLastExitStatus.
  EXPECT_EQ(run("exit 3"), 0);
  EXPECT_EQ(gvLastExitStatus(), 3);
}

TEST_F(OsExec, InputFileNamesAreNeverShellText) {
  // Each name holds characters the shell would act on, such as a ";" that would split the line if
  // the name were pasted into it.
  for (std::string name : {"a;b.txt", "$(x)", "q'uote.txt", "sp ace.txt"}) {
    writeLines(work_ / name, {"contents of " + name});
    // Removed so that the former name's result cannot satisfy this check.
    fs::remove(work_ / "got.txt");
    EXPECT_EQ(run("cat > got.txt", name), 0) << name;
    EXPECT_EQ(fileBytes(work_ / "got.txt"), "contents of " + name + "\n") << name;
  }
  EXPECT_FALSE(fs::exists(work_ / "b.txt"));
}

TEST_F(OsExec, MissingInputFileRunsNothing) {
  // Tried for a shell line and a TABLO line, since the existence test must stop both routes.
  EXPECT_NE(run("echo ran > ran.txt", "missing.txt"), 0);
  EXPECT_NE(run("TABLO ", "missing.txt"), 0);
  EXPECT_FALSE(fs::exists(work_ / "ran.txt"));
  EXPECT_EQ(log(), "");
}
