/*
 * Checks the 8.3 name rule on plain strings, then both lookups on files in a temporary directory.
 * The files are added one at a time and change the answers, so the order of the steps matters.
 */
#include "gavlib/imginf/worldnames.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/gavtest.h"

TEST(WorldNames, ShortFormsAndLookups) {
  EXPECT_EQ(worldName83("a/image.tifw"), "a/image.tfw");
  EXPECT_EQ(worldName83("image.TIFW"), "image.TFw");
  EXPECT_EQ(worldName83("image.jpgw"), "image.jgw");
  EXPECT_EQ(worldName83("image.jpegw"), "image.jpegw");
  EXPECT_EQ(worldName83("image.tifx"), "image.tifx");

  TempDir tmp;
  std::string img = (tmp.path() / "image.tif").string();
  std::string w;
  EXPECT_EQ(worldFileNew(img, w), -1);
  EXPECT_EQ(w, img + "w");
  EXPECT_EQ(worldFile83(img, w), -1);
  EXPECT_EQ(w, (tmp.path() / "image.tfw").string());
  std::ofstream(img + ".world") << "1 0 0 -1 5 6\n";
  EXPECT_EQ(worldFileNew(img, w), 1);
  EXPECT_EQ(w, img + ".world");
  // The first file that opens decides: one without six numbers answers -1.
  std::ofstream(img + "W") << "1 2\n";
  // The W name is tried before .world, so the good file is never reached.
  EXPECT_EQ(worldFileNew(img, w), -1);
  std::ofstream(tmp.path() / "image.tfw") << "1 0 0 -1 5 6\n";
  EXPECT_EQ(worldFile83(img, w), 1);
  EXPECT_EQ(w, (tmp.path() / "image.tfw").string());
}
