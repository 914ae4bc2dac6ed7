// File dates change with every write, and scratch names lie in the process's own directory.
#include "platform/gvbase/filestat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gvbase/scratch.h"

namespace fs = std::filesystem;

TEST(FileStatus, DatesTellAChangedFile) {
  // The process id in the name keeps test runs going on at the same time apart.
  fs::path dir = fs::temp_directory_path() / ("gavstatf" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string f = (dir / "a.zml").string();
  std::ofstream(f) << "one\n";
  // The status starts at -9, which STATF does not set, so reading 0 afterwards shows it was
  // stored.
  int32_t d1 = 0, d2 = 0, d3 = 0, st = -9;
  STATF(Field::of(f), d1, st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(d1, 0);
  STATF(Field::of(f), d2, st);
  EXPECT_EQ(d1, d2);
  // A write within the same second still changes the date.
  fs::last_write_time(f, fs::last_write_time(f) + std::chrono::nanoseconds(1000));
  // Moving the time by 1000 ns directly spares the test a wait and any dependence on how finely
  // the clock ticks.
  STATF(Field::of(f), d3, st);
  EXPECT_NE(d1, d3);
  STATF(Field::of(dir.string()), d3, st);
  EXPECT_EQ(st, 0);
  STATF(Field::of((dir / "none").string()), d3, st);
  EXPECT_EQ(st, -1);
  // d3 still held the directory's date from the call before, so 0 here shows that a failure clears
  // it.
  EXPECT_EQ(d3, 0);
  fs::remove_all(dir);
}

TEST(ScratchNames, InAnOwnerOnlyDirectoryOfTheProcess) {
  Chars<128> a, b;
  SCRNAM(a);
  SCRNAM(b);
  EXPECT_NE(a.str(), b.str());
  fs::path dir = fs::path(a.str()).parent_path();
  EXPECT_EQ(dir, fs::path(b.str()).parent_path());
  // SCRNAM hands out a name without creating the file, though its directory must already exist for
  // the stat below.
  EXPECT_FALSE(fs::exists(a.str()));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  std::string name = dir.filename().string();
  for (char c : name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << name;
}
