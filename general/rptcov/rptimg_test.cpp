/*
 * Checks the image description end to end on a grid directory: one successful call fills the
 * record and prints, then a failed one clears the flag. The accessors are read between the two,
 * because they depend on the record the last call left.
 */
#include "general/rptcov/rptimg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/gavtest.h"

TEST(ImageReport, RecordPrintAndCodes) {
  TempDir t;
  InDir in(t.path());
  std::filesystem::create_directories(t.path() / "elev");
  // A box of 50 by 25 with cells of 5 gives the 10 columns and 5 rows expected below.
  writeLines(t.path() / "elev/grid.hdr", {"GRID", "CELLSIZE 5 5", "BOX 0 0 50 25", "STATISTICS 1 9 4.5 2.25"});
  MessageCapture cap;
  int32_t status = -5;
  RPTIMG(Chars<128>("elev"), 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(cap.has("Description of Image elev")) << cap.text();
  EXPECT_TRUE(cap.has("Standard Deviation = 2.250")) << cap.text();
  EXPECT_EQ(RPIQDS(), 1);
  EXPECT_EQ(RPIINT(2), 10);
  EXPECT_EQ(RPIINT(3), 5);
  EXPECT_EQ(RPIDBL(1), 1.0);
  EXPECT_EQ(RPIDBL(8), 25.0);
  Chars<128> text;
  RPICHR(text, 1);
  EXPECT_EQ(text.str(), "elev");
  RPICHR(text, 4);
  EXPECT_EQ(text.str(), "GRAYSCALE");
  RPICHR(text, 6);
  EXPECT_EQ(text.str(), ".FALSE.");

  // A failed description clears the record; with print it says so.
  cap.clear();
  RPTIMG(Chars<128>("none"), 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap.has("Unable to describe image none")) << cap.text();
  EXPECT_EQ(RPIQDS(), 0);
  // There are four integers, so 5 is the first code past the end.
  EXPECT_NE(endCode([] { RPIINT(5); }), -1);  // a fatal internal error ends the command
  EXPECT_TRUE(cap.has("Invalid CODE (RPIINT)"));
}
