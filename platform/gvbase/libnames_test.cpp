/*
 * Checks the path codes and the host form of names on literal texts, then the access test,
 * listing, joining and deletion on a real temporary directory. The access hook is shared state, so
 * the test that sets it also takes it away again.
 */
#include "platform/gvbase/libnames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gvbase/names.h"
#include "tests/support/gavtest.h"

namespace {

TEST(LibNames, CodesAndHostForm) {
  struct Case {
    int32_t code;
    const char* lib;
    const char* name;
    std::string path;
  } cases[] = {
      {0, "/l/roads", "main", "/l/roads/main"}, {1, "/l/roads", " ", "/l/roads"},
      {2, "/l/roads", " ", "/l/roads/index"}, {101, " ", " ", gvHome() + "/tablo"}, {7, "/l", "x", ""},
  };
  for (const Case& c : cases) {
    // The old content shows that the path is overwritten in each case; the unknown code 7 must
    // leave it blank.
    Chars<128> p("junk");
    MLNAME(Field::of(c.lib), Field::of(c.name), p, c.code);
    EXPECT_EQ(p.str(), c.path) << c.code;
  }
  Chars<32> h;
  HSTNAM_F(Field::of("MAIN-ROADS#2.v"), h, 0);
  EXPECT_EQ(h.str(), "main_roads_2.v");
}

TEST(LibNames, AccessHookAndListing) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "sub");
  writeLines(tmp.path() / "file", {"x"});
  int32_t st = 0;
  EUIACC(Field::of(tmp.file("file")), 4, st);
  EXPECT_EQ(st, 0);
  EUIACC(Field::of(tmp.file("none")), 0, st);
  EXPECT_EQ(st, -1);
  // Refuses mode 2 only: the file is writable, so the -1 below can come only from the hook.
  gvSetAccessHook([](const char*, int32_t mode) { return mode == 2 ? -1 : 0; });
  EUIACC(Field::of(tmp.file("file")), 2, st);
  EXPECT_EQ(st, -1);
  // Back to the system's own test, so that later checks do not get the hook's answers.
  gvSetAccessHook(nullptr);
  int32_t h = dopenC(tmp.path().c_str());
  ASSERT_GT(h, 0);
  char name[64];
  int32_t kind = 0;
  std::vector<std::pair<std::string, int32_t>> got;
  while (dentscC(h, name, 64, &kind) == 0) got.emplace_back(name, kind);
  dcloseC(h);
  // The comparison includes the order of the entries, and names come without their directory.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{"file", 1}, {"sub", 2}}));
  EXPECT_EQ(dopenC(tmp.file("none").c_str()), -1);
  char out[64];
  esubC("/a", "b", out, 64);
  EXPECT_STREQ(out, "/a/b");
  EXPECT_EQ(ddeletC(tmp.file("sub").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "sub"));
}

}  // namespace
