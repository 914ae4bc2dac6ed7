// Write failures of the feature library: on a full file system (a 200 KB tmpfs, when the test
// may mount one) and under a file size limit (ulimit -f) every failed write of a feature file or
// table is reported with the system's reason, marks the run failed, and leaves every file that
// was there byte for byte as it was.
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using DiskFull = FeatTest;
namespace fs = std::filesystem;

std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) m[fs::relative(e.path(), dir).string()] = fileBytes(e.path());
  return m;
}

// A coverage "keep" with one arc and a table KEEP.ACODE of three rows, written and closed.
void makeKeep() {
  int32_t st = 0, h = 0;
  COVCRE(Field::of("keep"), st);
  ASSERT_EQ(st, 0);
  std::vector<double> xy{0, 0, 1, 1};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of("keep"));
  TBLDEF(Field::of("KEEP.ACODE"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("NAME"), Field::of(""), Field::of(""), kTblChar, 40, 40, -1, 0, 0, 0, 0, 0, 0, 0, st);
  std::vector<char> row(40, 'k');
  for (int r = 1; r <= 3; ++r) TBLPUT(h, r, row, st);
  TBLCLS(h);
  gvfeatEnd();
}

// Appends far more than the limit lets through to the coverage and the table, then ends the
// run as a command does; every failure must be reported and the end must fail.
void overfill(const char* reason) {
  MessageCapture cap;
  int32_t st = 0, h = 0, count = 0, reclen = 0;
  COVCRE(Field::of("keep"), st);
  ASSERT_EQ(st, 0);
  std::vector<double> xy;
  for (int i = 0; i < 50; ++i) xy.push_back(i), xy.push_back(i * 0.5);
  for (int i = 0; i < 3000; ++i) PUTLIN(i + 2, 50, xy);
  COVCLS(Field::of("keep"));
  EXPECT_TRUE(gvfeatFailed());
  EXPECT_TRUE(cap.has("Unable to write ./keep/arc.adf (" + std::string(reason) + ")") ||
              cap.has("Unable to write keep/arc.adf (" + std::string(reason) + ")"))
      << cap.text();
  cap.clear();
  TBLOPN(Field::of("KEEP.ACODE"), Field::of("tablo"), Field::of("GAV"), 2, h, count, reclen, st);
  ASSERT_EQ(st, 0);
  std::vector<char> row(40, 'n');
  for (int r = 4; r <= 20000; ++r) TBLPUT(h, r, row, st);
  TBLCLS(h);
  EXPECT_TRUE(cap.has(reason)) << cap.text();
  EXPECT_TRUE(cap.has("Unable to write table KEEP.ACODE")) << cap.text();
  FEATEND(st);
  EXPECT_EQ(st, -1);
}

void expectUnchanged(const fs::path& dir, const std::map<std::string, std::string>& before) {
  auto after = snapshot(dir);
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " changed";
  }
  for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name << " is new";
}

TEST_F(DiskFull, AFileSizeLimitFailsTheRunAndKeepsEveryFile) {
  makeKeep();
  auto before = snapshot(".");
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  overfill("File too large");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  expectUnchanged(".", before);
}

TEST_F(DiskFull, AFullFileSystemFailsTheRunAndKeepsEveryFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a 200 KB tmpfs needs root";
  fs::create_directory("small");
  if (::mount("tmpfs", "small", "tmpfs", 0, "size=200k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{fs::absolute("small").string()};
  {
    InDir in("small");
    gvfeatReset();
    makeKeep();
    auto before = snapshot(".");
    overfill("No space left on device");
    expectUnchanged(".", before);
    // Nothing new can be made either: the journal that must come first cannot be written.
    std::ofstream("filler") << std::string(400 * 1024, 'x');
    MessageCapture cap;
    int32_t st = 0;
    CCREAT(Field::of("more"), st);
    EXPECT_NE(st, 0);
    EXPECT_FALSE(fs::exists("more/dbltic.adf"));
    gvfeatReset();
  }
}

}  // namespace

namespace {
// A table defined in a TABLO directory this run has changed already: its record is appended to
// the file in place, here where the limit lets only part of it through.
TEST_F(DiskFull, AnAppendedDirectoryRecordThatDoesNotFitLeavesTheDirectoryAsItWas) {
  int32_t st = 0, h = 0;
  auto define = [&](const std::string& name) {
    TBLDEF(Field::of(name), Field::of("tablo"), Field::of("GAV"), 0, h, st);
    if (st == 0) TBLCLS(h);
    return st;
  };
  ASSERT_EQ(define("KEEP.ACODE"), 0);
  gvfeatEnd();
  for (const char* n : {"KEEP.PCODE", "KEEP.NCODE", "KEEP.XCODE", "KEEP.DMRS"}) ASSERT_EQ(define(n), 0);
  const std::string before = fileBytes("tablo/gav.dir");
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = before.size() + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  MessageCapture cap;
  int32_t failed = define("KEEP.STDDB");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(failed, -2);
  EXPECT_TRUE(cap.has("Unable to write tablo/gav.dir (File too large)")) << cap.text();
  EXPECT_TRUE(fileBytes("tablo/gav.dir") == before);
  for (const char* n : {"KEEP.ACODE", "KEEP.PCODE", "KEEP.DMRS"}) {
    TBLEXF(Field::of(n), Field::of("tablo"), Field::of("GAV"), st);
    EXPECT_EQ(st, 0) << n;
  }
  TBLEXF(Field::of("KEEP.STDDB"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_NE(st, 0);
}
}  // namespace
