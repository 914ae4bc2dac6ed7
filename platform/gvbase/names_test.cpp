// Name codes of the index files: inside the coverage directory, subclass in the file name.
#include "platform/gvbase/names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

TEST(Names, IndexFilesOfACoverage) {
  namespace fs = std::filesystem;
  fs::path ws = fs::temp_directory_path() / ("names_test_" + std::to_string(::getpid()));
  fs::create_directories(ws / "Roads");
  std::string typed = (ws / "Roads").string();
  struct Case {
    int32_t code;
    const char* sub;
    std::string want;
  } cases[] = {
      {46, "", typed + "/xbn.adf"},
      {47, "", typed + "/abn.adf"},
      {48, "", typed + "/pbn.adf"},
      {49, "IGDS", typed + "/igds.tbn"},
      {49, " ", typed + "/tbn.adf"},
      {93, "Zones", typed + "/zones.rbn"},
  };
  for (const auto& c : cases) {
    std::string got = c.code >= 49 ? gvExpandSubclassName(typed, c.sub, c.code)
                                   : gvExpandName(typed, c.code);
    EXPECT_EQ(got, c.want) << c.code;
  }
  // A coverage directory that does not exist as typed is looked for in lower case.
  EXPECT_EQ(gvExpandName((ws / "RIVERS").string(), 47), (ws / "rivers").string() + "/abn.adf");
  Chars<200> path;
  FNAME(Field::of(typed), "IGDS", path, 49);
  EXPECT_EQ(path.str(), typed + "/igds.tbn");
  FNAME(Field::of(typed), "IGDS", path, 12345);
  EXPECT_EQ(path.str(), "");
  fs::remove_all(ws);
}

// ".." is taken as the file system takes it: through a directory that exists (up from where a
// link leads), never through one that does not, which stays as typed.
TEST(Names, DotDotIsResolvedAsTheFileSystemResolvesIt) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("names_dotdot_" + std::to_string(::getpid()));
  fs::create_directories(root / "ws" / "a");
  fs::create_directories(root / "far" / "deep");
  fs::create_directory_symlink(root / "far" / "deep", root / "ws" / "link");
  std::string r = fs::canonical(root).string();  // the temporary directory may be reached by a link
  struct Case {
    std::string typed, want;
  } cases[] = {
      {r + "/ws/a/../esc", r + "/ws/esc"},
      {r + "/ws/a/../../esc", r + "/esc"},
      {r + "/ws/./a/./x", r + "/ws/a/x"},
      {r + "/ws/link/../esc", r + "/far/esc"},
      {r + "/ws/none/../../esc", r + "/ws/none/../../esc"},
      {r + "/ws/a/none/../x/", r + "/ws/a/none/../x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gvResolvedPath(c.typed), c.want) << c.typed;
    EXPECT_EQ(gvExpandName(c.typed, 0), c.want) << c.typed;
  }
  fs::remove_all(root);
}
