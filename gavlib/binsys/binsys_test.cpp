// Index files: existence by class and subclass, deletion of every class, and the statuses
// for a missing coverage, an unknown class and an index that cannot be deleted.
#include "gavlib/binsys/binsys.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/names.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// The tests create real coverages, plant small files under the index paths and check what the
// existence test and the deletion make of them. The planted files need no valid content, because
// an index counts as present once it opens. Paths come from the same name functions that the
// library uses, with a subclass name for codes from 49 on. Expected messages are read from a
// capture that is cleared between calls.
class Bin : public FeatTest {
 protected:
  void makeCoverage(const char* name, std::initializer_list<const char*> annoSubclasses) {
    int32_t st = 0;
    CCREAT(Field::of(name), st);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(st, 0);
    for (const char* sub : annoSubclasses) {
      int32_t h = 0;
      ANNCRE(h, Field::of(name), Field::of(sub), 1, 1, st);
      ASSERT_EQ(st, 0);
      ANNCLS(h);
    }
  }
  static void touch(const std::string& path) { std::ofstream(path) << "index"; }
  static std::string index(const char* cov, int32_t code, const char* sub = "") {
    return code >= 49 ? gvExpandSubclassName(cov, sub, code) : gvExpandName(cov, code);
  }
};
}  // namespace

TEST_F(Bin, ExistsByClassAndSubclass) {
  makeCoverage("ROADS", {"IGDS", "STREETS"});
  // Code 47 is the arc index, 45 plus class 2, so of the classes without a subclass only 2 should
  // exist.
  touch(index("ROADS", 47));
  touch(index("ROADS", 49, "IGDS"));
  struct Case {
    int32_t cls;
    const char* sub;
    int32_t exists, status;
  } cases[] = {
      {1, " ", 0, 0}, {2, " ", 1, 0},      {3, " ", 0, 0},  {4, "IGDS", 1, 0},
      {4, "STREETS", 0, 0}, {5, "ZONES", 0, 0}, {6, " ", 0, -2}, {0, " ", 0, -2},
  };
  for (const auto& c : cases) {
    int32_t exists = -1, status = 1;
    BINEX2(Field::of("ROADS"), Field::of(c.sub), c.cls, exists, status);
    EXPECT_EQ(exists, c.exists) << c.cls << " " << c.sub;
    EXPECT_EQ(status, c.status) << c.cls << " " << c.sub;
  }
  int32_t exists = 0, status = 1;
  // The name in lower case must find the index planted for ROADS.
  BINEXI(Field::of("roads"), 2, exists, status);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(status, 0);
}

TEST_F(Bin, MissingCoverage) {
  MessageCapture cap;
  int32_t exists = -1, status = 0;
  BINEX2(Field::of("NONE"), Field::of(" "), 2, exists, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(exists, 0);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].first, Severity::Nonfatal);
  EXPECT_EQ(cap.lines()[0].second, "Coverage NONE does not exist.");
  cap.clear();
  // Class 0 begins with the point index, so the boundary fails before a subclass list is opened.
  BINDEL(Field::of("NONE"), 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap.has("Unable to read NONE's BND."));
  // The annotation class alone starts with the subclass list.
  cap.clear();
  BINDEL(Field::of("NONE"), 4, status);
  EXPECT_EQ(status, -3);
  EXPECT_TRUE(cap.has("Unable to open NONE."));
}

TEST_F(Bin, DeletesTheIndexesOfOneClassOrAll) {
  makeCoverage("ROADS", {"IGDS", "STREETS"});
  const std::vector<std::string> all = {index("ROADS", 46), index("ROADS", 47), index("ROADS", 48),
                                        index("ROADS", 49, "IGDS"), index("ROADS", 49, "STREETS")};
  for (const auto& p : all) touch(p);
  int32_t status = 1;
  BINDEL(Field::of("ROADS"), 4, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(all[3]));
  EXPECT_FALSE(fs::exists(all[4]));
  EXPECT_TRUE(fs::exists(all[1])) << "class 4 leaves the arc index";
  // Class 6 matches nothing: the status is 0 and the remaining files must survive.
  BINDEL(Field::of("ROADS"), 6, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(all[0]));
  BINDEL(Field::of("ROADS"), 2, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(all[1]));
  EXPECT_TRUE(fs::exists(all[0]));
  // Only the point and polygon indexes are left, so this also shows that classes whose index is
  // already gone do not stop the run.
  BINDEL(Field::of("ROADS"), 0, status);
  EXPECT_EQ(status, 0);
  for (const auto& p : all) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST_F(Bin, CoverageWithoutSubclassesGivesZero) {
  makeCoverage("BARE", {});
  MessageCapture cap;
  int32_t status = 1;
  BINDEL(Field::of("BARE"), 4, status);
  EXPECT_EQ(status, 0);
  // The coverage was made without regions, yet its region list opens and is simply empty.
  BINDEL(Field::of("BARE"), 5, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Bin, IndexThatCannotBeDeleted) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only directory does not stop a delete";
  makeCoverage("LOCKED", {"IGDS"});
  touch(index("LOCKED", 48));
  // Removing a file needs write permission on its directory, not on the file. The polygon index is
  // the only one planted, so it is the first delete that BINDEL tries.
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  MessageCapture cap;
  int32_t status = 0;
  BINDEL(Field::of("LOCKED"), 0, status);
  // The permission comes back before the checks, since nothing in the directory could be removed
  // without it.
  fs::permissions("locked", fs::perms::owner_all);
  EXPECT_EQ(status, -2);
  EXPECT_TRUE(cap.has("Unable to delete polygon index for LOCKED."));
}
