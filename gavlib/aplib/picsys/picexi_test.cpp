// PICEXI on small directories: the highest plot number and the kind of the last entry.
#include <gtest/gtest.h>

#include <fstream>

#include "gavlib/aplib/picsys/picsys.h"
#include "tests/support/gavtest.h"

namespace {

void touch(const TempDir& d, const std::string& name) { std::ofstream(d.file(name)) << "x"; }

TEST(Picexi, PlotDirectories) {
  struct Case {
    std::vector<std::string> files;
    int32_t highest, flag;
  } cases[] = {
      {{"E0007.PLT", "E0012.GRA"}, 12, 0},
      {{"ENV", "LAYOUT"}, 0, 1},
      {{"E12AB.PLT"}, 0, 1},            // its number does not read: passed over
      {{"e0003.plt", "E0002.PLT"}, 3, 0},
      {{"E0004.PLT", "notes.txt"}, 4, 1},  // the last entry that counted is another file
      {{"E004.PLT", "E00005.PLT"}, 0, 1},  // not five characters long
      {{}, 0, 1},
  };
  for (const Case& c : cases) {
    TempDir d;
    for (const std::string& f : c.files) touch(d, f);
    int32_t highest = -1, flag = -1;
    std::string dir = d.path().string();
    PICEXI(Field::of(dir), static_cast<int32_t>(dir.size()), highest, flag);
    EXPECT_EQ(highest, c.highest) << testing::PrintToString(c.files);
    EXPECT_EQ(flag, c.flag) << testing::PrintToString(c.files);
  }
  int32_t highest = -1, flag = -1;
  PICEXI(Field::of("/nonexistent/plots"), 18, highest, flag);
  EXPECT_EQ(highest, 0);
  EXPECT_EQ(flag, 1);
}

}  // namespace
