#include "gavlib/wrksys/wrksys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// A workspace with three coverages, a plain directory and a file beside them.
fs::path makeWorkspace(const fs::path& ws) {
  fs::create_directories(ws / "plain");
  std::ofstream(ws / "notes.txt") << "x";
  int32_t st = 0;
  CREIFT(Field::of((ws / "DUMMY").string()), st);
  EXPECT_EQ(st, 0);
  for (const char* c : {"roads", "border", "rivers"}) {
    CCREAT(Field::of((ws / c).string()), st);
    EXPECT_EQ(st, 0) << c;
  }
  return ws;
}
}  // namespace

TEST(Wrksys, ListsCoveragesResumablyAndDeletes) {
  TempDir tmp;
  fs::path ws = makeWorkspace(tmp.path() / "ws");
  std::string w = ws.string();
  std::vector<char> names(3 * 40, '?');
  int32_t k = 1, found = 0, st = 9;
  WRKCOV(Field::of(w), 3, k, names, 40, found, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(found, 3);
  auto slot = [&](int i) { return Field::str(CText(names).subspan(static_cast<std::size_t>(i) * 40, 40)); };
  EXPECT_EQ(slot(0), w + "/border");
  EXPECT_EQ(slot(1), w + "/rivers");
  EXPECT_EQ(slot(2), w + "/roads");

  // One slot at a time: each call resumes after the last entry examined.
  std::vector<std::string> got;
  k = 1;
  for (;;) {
    WRKCOV(Field::of(w), 1, k, std::span<char>(names.data(), 40), 40, found, st);
    ASSERT_EQ(st, 0);
    if (found == 0) break;
    got.push_back(slot(0));
  }
  EXPECT_EQ(got, (std::vector<std::string>{w + "/border", w + "/rivers", w + "/roads"}));

  // The array's room bounds the count whatever maximum is asked for.
  k = 1;
  WRKCOV(Field::of(w), 100, k, std::span<char>(names.data(), 80), 40, found, st);
  EXPECT_EQ(found, 2);

  WRKCOV(Field::of((ws / "plain").string()), 3, k = 1, names, 40, found, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(found, 0);

  WRKDEL(Field::of((ws / "plain").string()), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(fs::exists(ws / "plain"));
  WRKDEL(Field::of(w), st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(ws));
}

TEST(Wrksys, CreatesRefusesAndMakesCurrent) {
  TempDir tmp;
  std::string ws = tmp.file("new");
  Chars<128> before;
  WRKGET(before);
  int32_t st = 9;
  WRKCRE(Field::of(ws), st);
  ASSERT_EQ(st, 0);
  int32_t exists = 0;
  WRKEXI(Field::of(ws), exists);
  EXPECT_EQ(exists, 1);
  Chars<128> now;
  WRKGET(now);
  EXPECT_EQ(now.str(), before.str());  // creation leaves the current directory alone
  WRKCRE(Field::of(ws), st);
  EXPECT_EQ(st, -1);
  WRKSET(Field::of(ws), st);
  EXPECT_EQ(st, 0);
  WRKGET(now);
  EXPECT_EQ(now.str(), fs::canonical(ws).string());
  fs::create_directory(tmp.path() / "plain");
  WRKSET(Field::of(tmp.file("plain")), st);
  EXPECT_EQ(st, -1);
  WRKSET(Field::of(tmp.file("none")), st);
  EXPECT_EQ(st, -2);
  WRKSET(before, st);
  WRKCRE(Field::of(tmp.file("no/parent")), st);
  EXPECT_NE(st, 0);
}
