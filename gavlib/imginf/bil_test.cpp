/*
 * Exercises the text files that accompany a .bil image: header, colour map and statistics. Each
 * test writes small companions into a temporary directory and passes the path of the image, which
 * is itself not created, so the functions have to derive the companion names from it. Readers are
 * checked on good and spoilt lines first, then the writers are checked against exact bytes or by
 * reading the result back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "tests/support/gavtest.h"

TEST(BilCompanions, HeaderCases) {
  struct Case { const char* what; std::vector<std::string> lines; int32_t result, layout, georef; };
  // A result of -1 ends the checks for that row, so the layout and georef values beside it are not
  // compared. Layout -1 in an accepted row means the header gave no LAYOUT line.
  const Case cases[] = {
      {"no layout", {"NROWS 5", "NCOLS 7"}, 1, -1, 0},
      {"lower-case keyword", {"layout bil"}, 1, 8, 0},
      {"value Bil refused", {"LAYOUT Bil"}, -1, -1, 0},
      {"bip and bsq", {"LAYOUT BSQ"}, 1, 11, 0},
      {"ULXMAP alone", {"ULXMAP 10.5", "LAYOUT bip"}, 1, 9, 0},
      {"both corners", {"ULXMAP 10.5", "ULYMAP 20", "XDIM 2", "YDIM 3"}, 1, -1, 1},
      {"rows not a number", {"NROWS many"}, -1, -1, 0},
      {"unknown keyword, one-word lines", {"COLOR x", "JUNK", "", "NBANDS 3"}, 1, -1, 0},
      {"bad byte order", {"BYTEORDER X"}, -1, -1, 0},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    writeLines(tmp.file("image.hdr"), c.lines);
    BilHeader h;
    EXPECT_EQ(bilReadHeader(tmp.file("image.bil").c_str(), h), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(h.layout, c.layout) << c.what;
      EXPECT_EQ(h.georeferenced, c.georef) << c.what;
    }
  }
  TempDir tmp;
  // The upper-case extension must be found for image.bil too, and M has to come back as the flag
  // 0x4D4D.
  writeLines(tmp.file("image.HDR"), {"BYTEORDER M", "NROWS 4", "NCOLS 6", "NBANDS 3", "NBITS 16", "SKIPBYTES 2"});
  BilHeader h;
  ASSERT_EQ(bilReadHeader(tmp.file("image.bil").c_str(), h), 1);
  EXPECT_EQ(h.byteOrder, 0x4D4D);
  EXPECT_EQ(h.nrows, 4);
  EXPECT_EQ(h.nbands, 3);
  EXPECT_EQ(h.nbits, 16);
  EXPECT_EQ(h.skipBytes, 2);
  // No header named after other.bil exists in this directory, so the reader must fail and not pick
  // up image.HDR.
  EXPECT_EQ(bilReadHeader(tmp.file("other.bil").c_str(), h), -1);
  EXPECT_EQ(bilReadHeader("a.b", h), -1);  // too short to have companions
}

TEST(BilCompanions, ColourMapAndStatistics) {
  TempDir tmp;
  std::string img = tmp.file("image.bil");
  // Just the lines for 2 and 5 count: the others are comments, a negative value and a line with
  // too few numbers. The table spans 2 to 5, hence four entries.
  writeLines(tmp.file("image.clr"), {"# value red green blue", "!x", "2 255 0 0", "5 0 0 255", "-1 9 9 9", "7 1 2"});
  std::vector<unsigned char> r, g, b;
  int32_t lo = 0, hi = 0;
  ASSERT_EQ(bilReadColorMap(img.c_str(), r, g, b, lo, hi), 4);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 5);
  // Index 0 stands for value 2 and index 3 for value 5; the values 3 and 4, absent from the file,
  // are filled with 30.
  EXPECT_EQ(r, (std::vector<unsigned char>{255, 30, 30, 0}));
  EXPECT_EQ(b, (std::vector<unsigned char>{0, 30, 30, 255}));
  writeLines(tmp.file("image.clr"), {"0 1 2 3", "2000000000 1 2 3"});
  EXPECT_EQ(bilReadColorMap(img.c_str(), r, g, b, lo, hi), -1);  // no 2-gigabyte table
  writeLines(tmp.file("image.clr"), {"# nothing"});
  EXPECT_EQ(bilReadColorMap(img.c_str(), r, g, b, lo, hi), -1);

  // Band 1 leaves mean and deviation open with #, band 2 is complete, and the remaining lines have
  // a band out of range, a non-number or too few fields.
  writeLines(tmp.file("image.stx"), {"1 0 255 # #", "2 1 9 4.5 1.5 2 8", "0 1 2", "11 1 2", "3 x 5", "4 1"});
  BilStatistics s;
  ASSERT_EQ(bilReadStats(img.c_str(), s), 1);
  EXPECT_EQ(s.present[1], 1);
  EXPECT_EQ(s.minimum[1], 0);
  EXPECT_EQ(s.maximum[1], 255);
  EXPECT_EQ(s.mean[1], -1.0f);
  EXPECT_EQ(s.stdDev[1], -1.0f);
  EXPECT_EQ(s.low[2], 2);
  EXPECT_EQ(s.high[2], 8);
  EXPECT_EQ(s.present[0] + s.present[3] + s.present[4], 0);

  // Written statistics read back; low 0 and high -1 (the values before reading) are not written.
  ASSERT_EQ(bilWriteStats(img.c_str(), s), 1);
  EXPECT_EQ(fileBytes(tmp.file("image.stx")), "1 0 255 # # \n2 1 9 4.5 1.5 2.0 8.0\n");

  const unsigned char red[] = {1, 2}, green[] = {3, 4}, blue[] = {5, 6};
  ASSERT_EQ(bilWriteColorMap(img.c_str(), red, green, blue, 10, 11), 1);
  EXPECT_EQ(fileBytes(tmp.file("image.clr")), "# value red green blue\n\n10 1 3 5\n11 2 4 6\n");

  BilHeader h;
  h.nrows = 2;
  h.ncols = 3;
  h.layout = 9;
  ASSERT_EQ(bilWriteHeader(img.c_str(), h), 1);
  BilHeader back;
  ASSERT_EQ(bilReadHeader(img.c_str(), back), 1);
  EXPECT_EQ(back.layout, 9);
  EXPECT_EQ(back.ncols, 3);
  // Layout 9 survived the round trip above as bip, while 4 is a code the writer has to refuse.
  h.layout = 4;
  EXPECT_EQ(bilWriteHeader(img.c_str(), h), -1);
}
