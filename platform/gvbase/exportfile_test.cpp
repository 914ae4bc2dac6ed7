// Exported files under temporary names, the output-name guard, and the units' write failures.
#include "platform/gvbase/exportfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}
}  // namespace

TEST(ExportFile, ReplacesOnlyWhenCommittedAndDropsOtherwise) {
  TempDir d;
  std::string final = d.file("out.dlg");
  writeLines(final, {"precious"});
  std::string a = gvExportTemp(final);
  writeLines(a, {"new"});
  EXPECT_NE(a, final);
  EXPECT_EQ(fs::path(a).parent_path(), d.path());
  gvExportDrop(a);
  EXPECT_EQ(fileBytes(final), "precious\n");
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"out.dlg"});

  std::string b = gvExportTemp(final);
  writeLines(b, {"new"});
  EXPECT_EQ(gvExportCommit(b), 0);
  EXPECT_EQ(fileBytes(final), "new\n");
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"out.dlg"});

  // The failure path drops every file not committed; a rename that fails drops its file too.
  std::string c = gvExportTemp(d.file("x")), e = gvExportTemp(d.file("y"));
  writeLines(c, {"1"});
  writeLines(e, {"2"});
  gvExportDropAll();
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"out.dlg"});
  fs::create_directories(d.path() / "adir" / "inside");
  std::string f = gvExportTemp(d.file("adir"));
  writeLines(f, {"3"});
  EXPECT_NE(gvExportCommit(f), 0);
  EXPECT_FALSE(fs::exists(f));
  EXPECT_TRUE(fs::is_directory(d.path() / "adir" / "inside"));
  EXPECT_EQ(gvExportCommit(f), ENOENT);  // forgotten
}

TEST(ExportFile, TheGuardRefusesCoverageAndTabloDirectories) {
  TempDir d;
  fs::create_directories(d.path() / "roads");
  writeLines(d.path() / "roads" / "dbltic.adf", {""});
  fs::create_directories(d.path() / "tablo");
  writeLines(d.path() / "tablo" / "gav.dir", {""});
  fs::create_directories(d.path() / "plain");
  // Links: one to the coverage directory, one to a file in it, one to plain's parent.
  fs::create_directory_symlink(d.path() / "roads", d.path() / "toroads");
  fs::create_symlink(d.path() / "roads" / "dbltic.adf", d.path() / "plain" / "tic.lnk");
  fs::create_directory_symlink(d.path(), d.path() / "plain" / "up");
  struct Case {
    std::string path;
    bool ok;
  };
  const Case cases[] = {
      {d.file("out.dgn"), true},
      {d.file("plain/out.dgn"), true},
      {d.file("roads/arc.adf"), false},
      {d.file("roads/new.dgn"), false},
      {d.file("tablo/gav.dir"), false},
      {d.file("tablo/../out.dgn"), true},
      {d.file("toroads/new.dgn"), false},
      {d.file("plain/tic.lnk"), false},
      {d.file("plain/up/roads/new.dgn"), false},
      {d.file("plain/../roads/new.dgn"), false},
      // Through a directory that does not exist: the create fails it, not the guard.
      {d.file("nodir/../roads/new.dgn"), true},
      {d.file("nodir/../tablo/x.dgn"), true},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(gvExportGuard(c.path, why) == 0, c.ok) << c.path;
    if (!c.ok) {
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST(Units, AWriteFailureStaysWithTheUnitAndItsFinish) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  int32_t unit = 0, st = 0;
  LUNGET(unit, st);
  ASSERT_EQ(gvUnitOpen(unit, "/dev/full", UnitOpen::New), 0);
  // The first records go to the buffer; the failure shows at the latest when it is flushed.
  int failedAt = -1;
  for (int i = 0; i < 10000 && failedAt < 0; ++i)
    if (gvUnitWrite(unit, std::string(80, 'x')) != 0) failedAt = i;
  int err = 0;
  EXPECT_EQ(gvUnitFinish(unit, err), -1);
  EXPECT_EQ(err, ENOSPC);
  if (failedAt >= 0) {
    EXPECT_NE(gvUnitWrite(unit, "more"), 0);  // sticky
  }
  EXPECT_EQ(gvUnitClose(unit), -1);
  LUNGIV(unit);
}
