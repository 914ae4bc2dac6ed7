// &DATA blocks and &SYSTEM from ZML files and typed lines: the block's lines reach the
// command's standard input, and no scratch file outlives the block however it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gvbase/lines.h"
#include "tests/support/gavtest.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
using Lines = std::vector<std::string>;

// Runs a ZML file from the terminal's first line and gives the lines delivered until "end".
class DataBlock : public testing::Test {
 protected:
  // TMPDIR points at tmp_, a directory of its own, so a single emptiness check can tell whether a
  // &DATA scratch file was left behind.
  void SetUp() override {
    in_ = std::make_unique<InDir>(work_.path());
    // The old value is copied into a string before setenv, which may invalidate the text getenv
    // returned.
    old_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    in_.reset();
    if (old_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", old_.c_str(), 1);
  }
  // The &run line comes first, so typed lines are read only once the file is finished or
  // abandoned; the closing "end" stops the collection.
  Lines run(const Lines& file, const Lines& typed = {}) {
    std::string f = work_.file("block.zml");
    writeLines(f, file);
    zmlTestStart();
    ZMLINI();
    Lines script{"&run " + f};
    script.insert(script.end(), typed.begin(), typed.end());
    script.push_back("end");
    gvLineQueue(script);
    return zmlLinesUntilEnd(20);
  }
  bool noScratch() const { return fs::is_empty(tmp_.path()); }
  std::string file(const char* name) const { return fileBytes(work_.path() / name); }

  TempDir work_, tmp_;
  std::unique_ptr<InDir> in_;
  std::string old_;
};
}  // namespace

// The empty line and the indentation must reach cat unchanged. In the second command the quotes
// must be back in the line before it runs, or the shell would take only "two" as the output name.
TEST_F(DataBlock, LinesBecomeTheCommandsInput) {
  MessageCapture cap;
  Lines got = run({"before", "&data cat > copy.txt", "line one", "", "  indented", "&type shown", "&end",
                   "&data cat > 'two words.txt'", "quoted name", "&end", "after"});
  EXPECT_EQ(got, (Lines{"before", "after"})) << cap.text();
  EXPECT_EQ(file("copy.txt"), "line one\n\n  indented\n");
  EXPECT_EQ(file("two words.txt"), "quoted name\n");
  EXPECT_TRUE(cap.has("shown"));  // directives still run inside the block
  EXPECT_TRUE(noScratch());
  EXPECT_EQ(zmlcmn().ints.dataDepth, 0);
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);
}

// The second &DATA drops the open block and opens none itself, so neither command runs and neither
// output file appears. The &end lines then find dataDepth at 0 and do nothing more.
TEST_F(DataBlock, NestedBlockAbandonsTheFirst) {
  MessageCapture cap;
  run({"&data cat > a.txt", "first", "&data cat > b.txt", "second", "&end", "&end"});
  EXPECT_TRUE(cap.has("Nesting of data blocks is not allowed")) << cap.text();
  EXPECT_FALSE(fs::exists(work_.path() / "a.txt"));
  EXPECT_FALSE(fs::exists(work_.path() / "b.txt"));
  EXPECT_TRUE(noScratch());
  EXPECT_EQ(zmlcmn().ints.dataDepth, 0);
}

// The file runs out with the block open: the scratch file is deleted without running cat, and
// reading goes on with the typed line.
TEST_F(DataBlock, FileEndingInsideTheBlock) {
  MessageCapture cap;
  Lines got = run({"&data cat > c.txt", "never run"}, {"typed"});
  EXPECT_TRUE(cap.has("Aborting &DATA block")) << cap.text();
  EXPECT_EQ(got, Lines{"typed"});
  EXPECT_FALSE(fs::exists(work_.path() / "c.txt"));
  EXPECT_TRUE(noScratch());
  EXPECT_EQ(zmlcmn().ints.dataDepth, 0);
}

// 129 characters is one over the limit of 128. Both refusals come before the scratch file is
// created, so there is nothing to delete and dataDepth stays 0.
TEST_F(DataBlock, RefusedCommands) {
  MessageCapture cap;
  run({"&data " + std::string(129, 'x')});
  EXPECT_TRUE(cap.has("&DATA command line too long"));
  cap.clear();
  run({"&data"});
  EXPECT_TRUE(cap.has("&DATA <operating_system_command>")) << cap.text();
  EXPECT_TRUE(noScratch());
  EXPECT_EQ(zmlcmn().ints.dataDepth, 0);
}

TEST_F(DataBlock, SystemRunsTheRestOfTheLine) {
  MessageCapture cap;
  Lines got = run({"&system echo 'from zml' > sys.txt", "next"});
  EXPECT_EQ(got, Lines{"next"}) << cap.text();
  EXPECT_EQ(file("sys.txt"), "from zml\n");
}
