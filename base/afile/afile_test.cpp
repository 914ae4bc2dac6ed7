// Text files on units: what opens, what fails without taking a unit, and the open-file list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/afile/afile.h"
#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/openfiles.h"
#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"

namespace {
// The unit that LUNGET would give next, given back at once.
int32_t nextUnit() {
  int32_t u, st;
  LUNGET(u, st);
  LUNGIV(u);
  return u;
}

}  // namespace

TEST(Afile, FailuresTakeNoUnitAndRegisterNothing) {
  TempDir d;
  std::filesystem::create_directory(d.file("dir"));
  int32_t before = nextUnit();
  struct Case {
    void (*open)(int32_t&, CText, int32_t&);
    std::string name;
  };
  const Case cases[] = {{AOPEN, d.file("dir")},   {AOPEN, d.file("none")},
                        {AAPPEN, d.file("dir")},  {AAPPEN, d.file("none")},
                        {ACREAT, d.file("dir")},  {ACREAT, "   "}};
  for (const auto& c : cases) {
    int32_t unit = -7, st = 0;
    c.open(unit, Field::of(c.name), st);
    EXPECT_EQ(st, -1) << c.name;
    EXPECT_EQ(unit, -7);
  }
  EXPECT_EQ(nextUnit(), before);
  EXPECT_TRUE(gvOpenFiles().empty());
}

TEST(Afile, CreateReplacesAppendFollowsAndCloseUnregisters) {
  TempDir d;
  std::string p = d.file("notes.txt");
  std::ofstream(p) << "old line\n";
  int32_t u, st;
  ACREAT(u, Field::of(p), st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(gvOpenFiles().size(), 1u);
  EXPECT_EQ(gvOpenFiles()[0].kind, "AFILE");
  EXPECT_EQ(gvOpenFiles()[0].mode, 2);
  EXPECT_EQ(fileBytes(p), "");
  gvUnitWrite(u, "first");
  ACLOSE(u);
  EXPECT_TRUE(gvOpenFiles().empty());

  AAPPEN(u, Field::of(p), st);
  ASSERT_EQ(st, 0);
  gvUnitWrite(u, "second");
  ACLOSE(u);
  EXPECT_EQ(fileBytes(p), "first\nsecond\n");

  std::ofstream(d.file("empty.txt")).close();
  AAPPEN(u, Field::of(d.file("empty.txt")), st);
  ASSERT_EQ(st, 0);
  gvUnitWrite(u, "only");
  ACLOSE(u);
  EXPECT_EQ(fileBytes(d.file("empty.txt")), "only\n");

  AOPEN(u, Field::of(p), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(gvOpenFiles()[0].mode, 1);
  std::string rec;
  EXPECT_EQ(gvUnitRead(u, rec), 0);
  EXPECT_EQ(rec, "first");
  ACLOSE(u);
}

TEST(Afile, NamesAreLowerCasedInTheirOwnComponent) {
  TempDir d;
  std::filesystem::create_directory(d.file("Data"));
  int32_t u, st;
  ACREAT(u, Field::of(d.file("Data/REPORT.TXT")), st);
  ASSERT_EQ(st, 0);
  ACLOSE(u);
  EXPECT_TRUE(std::filesystem::exists(d.file("Data/report.txt")));
  // Upper and lower case name the same file; a name that exists only as typed still opens.
  for (const char* n : {"Data/REPORT.TXT", "Data/report.txt"}) {
    AOPEN(u, Field::of(d.file(n)), st);
    EXPECT_EQ(st, 0) << n;
    if (st == 0) ACLOSE(u);
  }
  std::ofstream(d.file("Data/Mixed.Txt")) << "x\n";
  AOPEN(u, Field::of(d.file("Data/Mixed.Txt")), st);
  EXPECT_EQ(st, 0);
  if (st == 0) ACLOSE(u);
}

// An export's temporary name is created afresh: a file or a symbolic link already standing
// there (planted under the predictable name) makes the create fail and is neither followed,
// truncated nor removed.
TEST(Afile, AnExportTemporaryNameIsNeverTakenOver) {
  TempDir d;
  std::string victim = d.file("victim.txt");
  std::ofstream(victim) << "precious\n";
  for (bool link : {true, false}) {
    std::string temp = gvExportTemp(d.file("out.dlg"));
    ASSERT_FALSE(temp.empty());
    if (link) std::filesystem::create_symlink(victim, temp);
    else std::ofstream(temp) << "standing\n";
    int32_t u = -7, st = 0;
    ACREAT(u, Field::of(temp), st);
    EXPECT_EQ(st, -1) << link;
    EXPECT_EQ(fileBytes(victim), "precious\n");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temp))) << link;
    std::filesystem::remove(temp);
    gvExportDrop(temp);
  }
  // Without anything in its place it is made as usual.
  std::string temp = gvExportTemp(d.file("out.dlg"));
  int32_t u = -7, st = 0;
  ACREAT(u, Field::of(temp), st);
  ASSERT_EQ(st, 0);
  ACLOSE(u);
  EXPECT_TRUE(std::filesystem::exists(temp));
  gvExportDrop(temp);
}

// A link at the name of a new file is never written through: a link to a file is replaced by the
// new file (the file it led to stays as it was), a link that leads nowhere refuses the name.
TEST(Afile, CreateNeverWritesThroughALink) {
  TempDir d;
  std::string victim = d.file("victim.txt"), p = d.file("new.txt"), nowhere = d.file("nowhere.txt");
  std::ofstream(victim) << "precious\n";
  std::filesystem::create_symlink(victim, p);
  int32_t u = -7, st = 0;
  ACREAT(u, Field::of(p), st);
  ASSERT_EQ(st, 0);
  gvUnitWrite(u, "mine");
  ACLOSE(u);
  EXPECT_EQ(fileBytes(victim), "precious\n");
  EXPECT_FALSE(std::filesystem::is_symlink(p));
  EXPECT_EQ(fileBytes(p), "mine\n");
  std::filesystem::create_symlink(nowhere, d.file("dangling.txt"));
  ACREAT(u, Field::of(d.file("dangling.txt")), st);
  EXPECT_EQ(st, -1);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}
