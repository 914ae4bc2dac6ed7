// Command-cache ring, watch-file reader and search paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/afile/afile.h"
#include "platform/gvbase/names.h"
#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/testutil.h"

// Fills the ring to its limit, drains it, then checks that it can be used again and can be cleared
// while it holds a line.
TEST(CommandCache, TenLinesThenFull) {
  zmlTestStart();
  int32_t st = 0;
  for (int i = 1; i <= 10; ++i) {
    std::string l = "line" + std::to_string(i);
    SRCWRC(Field::of(l), static_cast<int32_t>(l.size()), st);
    ASSERT_EQ(st, 0);
  }
  // The refused line must leave the ten stored ones alone: the reads below give line1 to line10 in
  // the order written, then -1, and never "eleven".
  SRCWRC(Field::of("eleven"), 6, st);
  EXPECT_EQ(st, -1);
  for (int i = 1; i <= 10; ++i) {
    Chars<64> out;
    int32_t len = 0;
    SRCRDC(out, len, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(out.str(), "line" + std::to_string(i));
  }
  Chars<64> out;
  int32_t len = 0;
  SRCRDC(out, len, st);
  EXPECT_EQ(st, -1);
  // The ring wraps: after reading, it takes lines again.
  SRCWRC(Field::of("again"), 5, st);
  EXPECT_EQ(st, 0);
  // Clears the ring while "again" is still in it, so the failing read below shows that the line
  // was dropped.
  SRCCLC();
  EXPECT_EQ(srcrec().i.cachhi, 0);
  SRCRDC(out, len, st);
  EXPECT_EQ(st, -1);
}

TEST(WatchReader, CommandsAndCoordinates) {
  TempDir d;
  zmlTestStart();
  std::string f = d.file("s.wat");
  // The first record and "|>> y <<|" give nothing in either run. "|> roads  <|" gives "roads "
  // because just one blank is taken off next to each marker.
  writeLines(f, {"ZML MESSAGE - hello", "|> arcs <|", "|><|", "|>* 1 2 *<|", "|>   <|",
                 "|>> y <<|", "|> roads  <|"});
  struct Run {
    int32_t flag;
    std::vector<std::string> got;
  };
  for (Run r : {Run{0, {"arcs", "~", "~", "roads "}}, Run{1, {"arcs", "~", "1 2", "~", "roads "}}}) {
    int32_t unit = 0, st = 0;
    // Opened anew for each run, so that the reader starts at the first record again.
    AOPEN(unit, Field::of(f), st);
    ASSERT_EQ(st, 0);
    std::vector<std::string> got;
    for (;;) {
      Chars<1024> t;
      int32_t len = 0;
      SRCRDW(unit, r.flag, t, len, st);
      if (st != 0) break;
      // Taken by its length and not trimmed, since the blank at the end of "roads " counts: len is
      // 6 there.
      got.emplace_back(t.data(), static_cast<std::size_t>(len));
    }
    ACLOSE(unit);
    EXPECT_EQ(got, r.got) << r.flag;
  }
}

TEST(SearchPaths, ExistingDirectoriesOnceAndInOrder) {
  TempDir d;
  std::filesystem::create_directory(d.path() / "b");
  std::filesystem::create_directory(d.path() / "a");
  zmlTestStart();
  // With b given twice around a missing directory and a, the path becomes b, a: the first mention
  // sets the place.
  std::string list = d.file("b") + " " + d.file("missing") + " " + d.file("a") + " " + d.file("b");
  MessageCapture cap;
  int32_t st = -5;
  SRCPTH(1, Field::of(list), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(srcPathDirs(1), (std::vector<std::string>{d.file("b"), d.file("a")}));
  EXPECT_TRUE(cap.has("ZML WARNING - Directory " + d.file("missing") + " does not exist"));
  SRCPTH(3, Field::of(d.file("a")), st);
  EXPECT_EQ(srcPathDirs(3), (std::vector<std::string>{d.file("a"), gvExpandName("", -32),
                                                      gvExpandName("", -16)}));
  SRCPTH(4, Field::of(""), st);
  EXPECT_EQ(srcPathDirs(4), (std::vector<std::string>{gvExpandName("", -33), gvExpandName("", -22)}));
  // Kind 1 has no system directories, so an empty list leaves nothing, unlike kind 4 above.
  SRCPTH(1, Field::of(""), st);
  EXPECT_TRUE(srcPathDirs(1).empty());
  // A kind outside 1 to 4 is fatal; the call ends with code 0 and names the routine in its
  // message.
  EXPECT_EQ(endCode([&] { SRCPTH(5, Field::of(""), st); }), 0);
  EXPECT_TRUE(cap.has("Invalid TYPE (SRCPTH)"));
}

TEST(FileLookup, NameThenPathsWithExtensions) {
  TempDir d;
  std::filesystem::create_directory(d.path() / "zml");
  writeLines(d.path() / "zml" / "draw.zml", {"&type x"});
  writeLines(d.path() / "zml" / "plain", {"&type y"});
  zmlTestStart();
  int32_t st = 0;
  SRCPTH(1, Field::of(d.file("zml")), st);
  Chars<128> r;
  // "draw" is found by adding .zml, while "plain" exists without an extension and is found under
  // its bare name.
  ZMLFND(r, Field::of("draw"), 1);
  EXPECT_EQ(r.str(), d.file("zml/draw.zml"));
  ZMLFND(r, Field::of("plain"), 1);
  EXPECT_EQ(r.str(), d.file("zml/plain"));
  ZMLFND(r, Field::of("none"), 1);
  EXPECT_EQ(r.str(), "");
  // A full path to an existing file comes back unchanged.
  ZMLFND(r, Field::of(d.file("zml/draw.zml")), 1);
  EXPECT_EQ(r.str(), d.file("zml/draw.zml"));
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { ZMLFND(r, Field::of("x"), 9); }), 0);
  EXPECT_TRUE(cap.has("Invalid type (SRCFND)"));
}
