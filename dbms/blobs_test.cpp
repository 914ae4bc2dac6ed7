// Blob files: locators and the names made from them, the ten channels, transfers, lengths, and
// the date texts of the current date format.
#include "dbms/blobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gvbase/datetext.h"
#include "platform/gvbase/envpath.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// Every test gets a fresh process state and its own directory. in_ is built from dir_.path(), so
// dir_ must stay declared before it. TearDown closes channels that a failed test left open.
class Blobs : public ::testing::Test {
 protected:
  void SetUp() override { gvResetProcessState(); }
  void TearDown() override { blobReset(); }
  TempDir dir_;
  InDir in_{dir_.path()};
};

std::string locator(const char* path, int32_t kind) {
  char l[132];
  bloblcC(l, path, kind);
  return l;
}
std::string nameOf(const std::string& loc, int32_t fixed = 0) {
  char n[256];
  blobnmC(loc.c_str(), n, fixed);
  return n;
}
}  // namespace

TEST_F(Blobs, LocatorsAndTheNamesTheyGive) {
  EXPECT_EQ(locator("/data/blobs/photo.tif", 0), "/data/blobs\nphoto\ntxb\n");
  EXPECT_EQ(locator("/data/blobs/photo.tif", 1), "/data/blobs\nphoto\nbyb\n");
  EXPECT_EQ(locator("/data/blobs/photo.tif", 2), "/data/blobs\nphoto\ntif\n");
  // No slash and no dot leave the first and third lines empty, but all three line ends are still
  // written.
  EXPECT_EQ(locator("photo", 2), "\nphoto\n\n");
  EXPECT_EQ(nameOf("d:/b\n\ntxb\n"), "d:/b/blob0.txb");
  EXPECT_EQ(nameOf("d:/b\n\ntxb\n", 1), "d:/b/blob.txb");
  EXPECT_EQ(nameOf("\nscan\n\n"), "scan0");
  // Two line ends are one too few for a locator, so the name comes back empty.
  EXPECT_EQ(nameOf("two\nlines\n"), "");
  // The first number without a file.
  std::ofstream("blob0.txb") << "x";
  EXPECT_EQ(nameOf("\n\ntxb\n"), "blob1.txb");
  std::string here = fs::current_path().string();
  // A locator with a directory must find the same used number as the relative one above.
  EXPECT_EQ(nameOf(here + "\n\ntxb\n"), here + "/blob1.txb");
  int32_t there = 0;
  blobexC("blob0.txb", there);
  EXPECT_EQ(there, -1);
  EXPECT_EQ(blobrmC("blob0.txb", there), 0);
  blobexC("blob0.txb", there);
  EXPECT_EQ(there, 0);
  // The file is already gone, so a second removal reports failure.
  EXPECT_EQ(blobrmC("blob0.txb", there), -1);
}

TEST_F(Blobs, ChannelsTransfersAndLengths) {
  char msg[1024] = {};
  int32_t ch[11], st = 0;
  // Fills the table from the bottom: with nothing open, channel numbers come out as 0 to 9 in
  // order.
  for (int i = 0; i < 10; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%d", i);
    blobcrC(ch[i], name, 1, st, msg);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(ch[i], i);
  }
  blobcrC(ch[10], "f10", 1, st, msg);
  EXPECT_EQ(st, -1);
  EXPECT_STREQ(msg, "No free channels (blobcrC)");
  // f0 exists, so this shows that the check for a free channel comes before the file is opened.
  blobopC(ch[10], "f0", 1, 1, st, msg);
  EXPECT_EQ(st, -1);
  EXPECT_STREQ(msg, "No free channels (blobopC)");
  std::string sixty(60, 'b');
  int32_t count = 0;
  blobxfC(ch[3], 0, 1, sixty.data(), 60, count, st, msg);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 60);
  // Closing writes out the buffered 60 bytes; the length and content checks below depend on that.
  for (int i = 0; i < 10; ++i) blobclC(ch[i]);
  blobclC(42);  // outside 0-9: nothing

  int32_t c = -1, len = 0;
  blobopC(c, "f3", 1, 1, st, msg);
  ASSERT_EQ(st, 0);
  bloblnC(c, len, st, msg);
  EXPECT_EQ(len, 60);
  char buf[100];
  msg[0] = '\0';
  // Offset 0 reads from the start because bloblnC has just rewound the file. The end of the blob
  // is a status without a message, which is why msg was emptied first.
  blobxfC(c, 0, 2, buf, 100, count, st, msg);
  EXPECT_EQ(count, 60);
  EXPECT_EQ(st, -1);
  EXPECT_STREQ(msg, "");
  blobxfC(c, 0, 1, buf, 10, count, st, msg);
  EXPECT_EQ(st, -4);
  EXPECT_STREQ(msg, "Attempt to write to a read only Blob (blobxfC)");
  // The read-only check looks only at action 1, so an unknown action gets past it and is refused
  // as invalid.
  blobxfC(c, 0, 3, buf, 10, count, st, msg);
  EXPECT_EQ(st, -7);
  blobclC(c);
  // The number is still in range but its channel is closed, which gives -3; 10 is outside the
  // table and gives -2.
  blobxfC(c, 0, 2, buf, 10, count, st, msg);
  EXPECT_EQ(st, -3);
  blobxfC(10, 0, 2, buf, 10, count, st, msg);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(std::ifstream("f3").get(), 'b');

  // Environment references are expanded; failures name the full path.
  setenv("GAV_BLOB_TEST_DIR", "nosuch", 1);
  // The directory nosuch does not exist, so the create fails, and the message shows the name after
  // expansion.
  blobcrC(c, "$GAV_BLOB_TEST_DIR/x", 1, st, msg);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(std::string(msg), "Error creating file: " + fs::current_path().string() + "/nosuch/x (blobcrC)");
  blobopC(c, "${GAV_BLOB_TEST_DIR}/x", 2, 1, st, msg);
  EXPECT_EQ(st, -3);
  unsetenv("GAV_BLOB_TEST_DIR");
}

TEST_F(Blobs, DateTextsOfTheCurrentFormat) {
  EXPECT_STREQ(dbi_datetextC(20240229), "02/29/2024");
  EXPECT_EQ(dbi_datevalueC("02/29/2024"), 20240229);
  ASSERT_EQ(messdfC("YMD-- "), 0);
  EXPECT_STREQ(dbi_datetextC(19991231), "1999-12-31");
  MessageCapture cap;
  // 2023 has no 29 February, so the value cannot be turned into a text.
  EXPECT_EQ(dbi_datetextC(20230229), nullptr);
  // The text is in day-month-year order while the format set above expects the year first.
  EXPECT_EQ(dbi_datevalueC("31-12-1999"), 0);
  EXPECT_TRUE(cap.has("Date conversion error")) << cap.text();
}
