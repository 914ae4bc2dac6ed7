/*
 * Checks the GRASS cell header reader, the scanners beneath it and the writer, by feeding literal
 * text and comparing the parsed numbers or the returned error. The reader cases go through a
 * temporary stream, so no fixture files are needed. The scanner and formatter cases are tables run
 * through one loop each. The writer test closes the circle: the file it writes is compared byte
 * for byte and then read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "tests/support/gavtest.h"

namespace {
// Yields what the reader returned: an error text, or nothing when the header was accepted. After
// fputs the stream stands at its end, so a header can be found only because grassReadCellhd goes
// back to the start itself.
std::optional<std::string> readText(const std::string& text, GrassCellHeader& h) {
  std::FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  auto r = grassReadCellhd(f, h);
  std::fclose(f);
  return r;
}
// A region 100 high and 50 wide, without rows or cols, so that each case decides which of them to
// add or leave out.
const std::string kRegion = "north: 100\nsouth: 0\neast: 50\nwest: 0\n";
}  // namespace

TEST(GrassCellHeaders, ReaderCases) {
  // A null error means the header must be accepted. Otherwise the text is either a fixed message
  // or the offending line itself, as with "foo: 3".
  struct Case { const char* what; std::string text; const char* error; };
  const Case cases[] = {
      {"duplicate proj", "proj: 1\nproj: 1\nzone: 2\n" + kRegion + "rows: 10\ncols: 5\n", "duplicate projection field"},
      {"missing zone", "proj: 1\n" + kRegion + "rows: 10\ncols: 5\n", "zone field missing"},
      {"missing proj", "zone: 1\n", "projection field missing"},
      {"proj after both is ignored", "proj: 1\nzone: 2\nproj: 7\n" + kRegion + "rows: 10\ncols: 5\n", nullptr},
      {"unknown label", "proj: 1\nzone: 2\nfoo: 3\n", "foo: 3"},
      {"no colon", "proj: 1\nzone: 2\nnorth 5\n", "north 5"},
      {"duplicate north", "proj: 1\nzone: 2\nnorth: 1\nnorthing: 2\n", "duplicate north field"},
      {"rows zero", "proj: 1\nzone: 2\nrows: 0\n", "rows: 0"},
      {"north missing", "proj: 1\nzone: 2\nsouth: 0\n", "north field missing"},
      {"cols missing", "proj: 1\nzone: 2\n" + kRegion + "rows: 4\n", "cols field missing"},
      {"rows missing", "proj: 1\nzone: 2\n" + kRegion + "cols: 4\n", "rows field missing"},
      {"north below south", "proj: 1\nzone: 2\nnorth: 0\nsouth: 10\neast: 5\nwest: 0\nrows: 1\ncols: 1\n",
       "North must be larger than South"},
      {"geographic north 91", "proj: 3\nzone: 0\nnorth: 91\nsouth: 0\neast: 5\nwest: 0\nrows: 1\ncols: 1\n",
       "north: 91"},
      {"45:5N refused", "proj: 3\nzone: 0\nnorth: 45:5N\n", "north: 45:5N"},
      {"east less than west", "proj: 1\nzone: 2\nnorth: 10\nsouth: 0\neast: 0\nwest: 5\nrows: 1\ncols: 1\n",
       "East must be larger than West"},
  };
  for (const Case& c : cases) {
    // A new header for each case keeps values of an earlier case from hiding a field that was not
    // set.
    GrassCellHeader h;
    auto r = readText(c.text, h);
    if (c.error) {
      ASSERT_TRUE(r.has_value()) << c.what;
      EXPECT_EQ(*r, c.error) << c.what;
    } else {
      EXPECT_FALSE(r.has_value()) << c.what << ": " << r.value_or("");
    }
  }

  GrassCellHeader h;
  // Comments and blank lines are skipped. With rows 10 the resolution is recomputed as 100 / 10 =
  // 10, in spite of the 3 given; without cols the 7 is used to find the count, and is then
  // adjusted to 50 / 7 so that whole columns fill the region.
  ASSERT_FALSE(readText("# comment\n\nproj: 1\nzone: 2\n" + kRegion + "rows: 10\nn-s resol: 3\ne-w resol: 7\n"
                        "format: 1\ncompressed: 0\n", h));
  EXPECT_EQ(h.rows, 10);
  EXPECT_DOUBLE_EQ(h.nsRes, 10.0);  // rows win over the given resolution
  EXPECT_EQ(h.cols, 7);             // (50 + 3.5) / 7
  EXPECT_DOUBLE_EQ(h.ewRes, 50.0 / 7);
  EXPECT_EQ(h.format, 1);
  EXPECT_EQ(h.compressed, 0);

  // The same header object is used again: compressed was 0 after the previous text and must be -1
  // now, so a missing field does not keep its old value.
  ASSERT_FALSE(readText("proj: 3\nzone: 0\nnorth: 45:30N\nsouth: 10:15:30.5S\neast: 190\nwest: 0\n"
                        "rows: 2\ncols: 2\n", h));
  EXPECT_DOUBLE_EQ(h.north, 45.5);
  EXPECT_NEAR(h.south, -(10 + 15 / 60.0 + 30.5 / 3600), 1e-12);
  EXPECT_DOUBLE_EQ(h.east, 190);  // -170, then moved east of west by the adjustment
  EXPECT_EQ(h.compressed, -1);

  // West 350 becomes -10, which already lies west of 10, so east needs no shift here.
  ASSERT_FALSE(readText("proj: 3\nzone: 0\nnorth: 45:05N\nsouth: 0\neast: 10\nwest: 350\nrows: 2\ncols: 2\n", h));
  EXPECT_NEAR(h.north, 45 + 5 / 60.0, 1e-12);
  EXPECT_DOUBLE_EQ(h.west, -10);
  EXPECT_DOUBLE_EQ(h.east, 10);
  // The scanner brings a plain 350 to -10; a region given with west 350 moves east by 360.
  GrassCellHeader g;
  g.proj = 3;
  g.north = 10;
  g.west = 350;
  g.east = 10;
  g.rows = g.cols = 2;
  // Called directly, without the scanner, the adjustment sees east 10 below west 350 and makes it
  // 370; the width of 20 over 2 columns gives 10.
  EXPECT_FALSE(grassAdjustRegion(g, true, true));
  EXPECT_DOUBLE_EQ(g.east, 370);
  EXPECT_DOUBLE_EQ(g.ewRes, 10);
  ASSERT_FALSE(readText("proj: 3\nzone: 0\nnorth: 1N\nsouth: 0\neast: 10E\nwest: 10:00:00W\nrows: 2\ncols: 2\n", h));
  EXPECT_DOUBLE_EQ(h.west, -10);

  // e-w resolution alone: cols = (east - west + res/2) / res, at least 1.
  ASSERT_FALSE(readText("proj: 1\nzone: 0\n" + kRegion + "rows: 3\ne-w resol: 200\n", h));
  EXPECT_EQ(h.cols, 1);
}

TEST(GrassCellHeaders, Scanners) {
  // The value is compared only where ok is 1. Zero needs no hemisphere letter but 12 does; minutes
  // of 60, one-digit seconds and anything beyond the limit, even by one second, are refused.
  struct { const char* text; const char* letters; int32_t limit; int32_t ok; double value; } cases[] = {
      {"45:30N", "sn", 90, 1, 45.5}, {"45:30n", "sn", 90, 1, 45.5}, {"45:30 N", "sn", 90, 1, 45.5},
      {"90N", "sn", 90, 1, 90}, {"90:00:01N", "sn", 90, 0, 0}, {"91N", "sn", 90, 0, 0}, {"0", "sn", 90, 1, 0},
      {"12", "sn", 90, 0, 0}, {"45:30NN", "sn", 90, 0, 0}, {"45:60N", "sn", 90, 0, 0}, {"45:00:5N", "sn", 90, 0, 0},
      {"10:00:00.25W", "we", 180, 1, -(10 + 0.25 / 3600)}, {"-5N", "sn", 90, 0, 0}, {"1:2", "sn", 0, 0, 0},
  };
  for (auto& c : cases) {
    double v = -999;
    EXPECT_EQ(grassScanDms(c.text, c.letters, v, c.limit), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }
  }
  double v;
  // A run of 120 digits must be refused, not overflow a buffer or a number.
  EXPECT_EQ(grassScanDms(std::string(120, '1').c_str(), "sn", v, 0), 0);
  EXPECT_EQ(grassScanResolution("0:30", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_EQ(grassScanResolution("0", v, 3), 0);
  // In projection 3 an easting is brought into -180 to 180 by whole turns: 190 - 360 = -170. Both
  // ends stay reachable, since 540 gives 180 and -900 gives -180.
  EXPECT_EQ(grassScanEasting("190", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, -170);
  EXPECT_EQ(grassScanEasting("540", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, 180);
  EXPECT_EQ(grassScanEasting("-900", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, -180);
  // Taking 360 from a number near 5e100 leaves it unchanged in a double, so a plain subtraction
  // loop would not end.
  EXPECT_EQ(grassScanEasting(("5" + std::string(100, '2')).c_str(), v, 3), 1);  // ends, however large
  EXPECT_LE(std::fabs(v), 180 + 1e-6);
  // Projection 1 has no turns to remove, so 190 stays.
  EXPECT_EQ(grassScanEasting("190", v, 1), 1);
  EXPECT_DOUBLE_EQ(v, 190);
  EXPECT_EQ(grassScanNorthing("12x", v, 1), 0);
}

TEST(GrassCellHeaders, Writer) {
  // The value just under 60 must carry into the degrees and give "60N", not a text with 60 minutes
  // in it.
  struct { double v; std::string (*f)(double); const char* text; } cases[] = {
      {45.5, grassFormatLatitude, "45:30N"}, {-10.25, grassFormatLatitude, "10:15S"}, {0, grassFormatLatitude, "0"},
      {12.5, grassFormatFixed, "12.5"}, {100, grassFormatFixed, "100"}, {0.5, grassFormatDmsResolution, "0:30"},
      {190, grassFormatLongitude, "170W"}, {-10.2584722222222, grassFormatLatitude, "10:15:30.5S"},
      {3, grassFormatLatitude, "3N"}, {59.9999999999, grassFormatLatitude, "60N"},
  };
  for (auto& c : cases) EXPECT_EQ(c.f(c.v), c.text) << c.v;

  TempDir t;
  std::string p = t.file("cellhd");
  // The third and fourth corner numbers come out as east and north. Columns are 22.75 / 0.25 = 91;
  // rows are 55.75 / 0.5 = 111.5, written as 112.
  ASSERT_EQ(grassWriteCellhd(p.c_str(), 3, 0, {-10.25, -10.25, 12.5, 45.5}, 0.25, 0.5, 0, 1), 1);
  EXPECT_EQ(fileBytes(p),
            "proj:       3\nzone:       0\nnorth:      45:30N\nsouth:      10:15S\neast:       12:30E\n"
            "west:       10:15W\ncols:       91\nrows:       112\ne-w resol:  0:15\nn-s resol:  0:30\n"
            "format:     0\ncompressed: 1\n");
  std::FILE* f = std::fopen(p.c_str(), "r");
  GrassCellHeader h;
  EXPECT_FALSE(grassReadCellhd(f, h));
  std::fclose(f);
  EXPECT_EQ(h.rows, 112);
  EXPECT_EQ(h.cols, 91);
  EXPECT_DOUBLE_EQ(h.north, 45.5);
  EXPECT_EQ(grassFormatLatitude(1e300).substr(0, 3), "100");  // no angle text for such a value
  EXPECT_EQ(grassWriteCellhd((t.path() / "no/such/dir").c_str(), 1, 0, {0, 0, 1, 1}, 1, 1, 0, 0), -1);
}
