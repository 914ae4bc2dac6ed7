// Record files with a typed header beside plain word files: both kinds through one family of
// routines, the record file's own checks, bit-set records and texts packed into words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/histnames.h"
#include "platform/gvbase/recbits.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/vwords.h"
#include "platform/gvbase/wordtext.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

// Writes small files into a temporary directory, closes them, opens them again and checks what
// comes back, so the results rest on the file itself. The file tests start from a reset process
// state. A nonzero type given to VcreatC makes a record file and 0 a plain word file; the same
// read and write calls then serve both. The last test works on name buffers alone.
TEST(RecordFiles, HeaderAndRecordsSurviveAClose) {
  gvResetProcessState();
  TempDir dir;
  std::string f = (dir.path() / "r.ts").string();
  int32_t u = VcreatC(f.c_str(), 696969, 2, 1, 2, 0);
  ASSERT_GT(u, 0);
  int32_t head[3] = {7, -8, 9};
  EXPECT_EQ(VheadwC(u, head, 3), 0);
  int32_t r1[2] = {1, 2}, r3[1] = {33};
  EXPECT_EQ(VwritrC(u, 1, r1, 2), 0);
  // Record 2 is skipped here: the count still becomes 3, and record 2 later reads back with length
  // 0.
  EXPECT_EQ(VwritrC(u, 3, r3, 1), 0);
  EXPECT_EQ(VnrecC(u), 3);
  EXPECT_EQ(VtruncC(u, 0), -1);
  ASSERT_EQ(VcloseC(u), 0);

  int32_t n = 0, flags = 0, type = 0;
  u = VopenC(f.c_str(), n, 1, 2, flags);
  ASSERT_GT(u, 0);
  EXPECT_EQ(n, 3);
  int32_t back[4] = {};
  EXPECT_EQ(VheadrC(u, back, 4, type), 3);
  EXPECT_EQ(type, 696969);
  EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>({7, -8, 9}));
  EXPECT_EQ(VreadrC(u, 1, back, 4), 2);
  EXPECT_EQ(back[1], 2);
  EXPECT_EQ(VreadrC(u, 2, back, 4), 0) << "a record never written is empty";
  EXPECT_EQ(VreadrC(u, 3, back, 1), 1);
  EXPECT_EQ(back[0], 33);
  // Past the last record the answer is -4, which keeps a missing record apart from an empty one
  // (0).
  EXPECT_EQ(VreadrC(u, 4, back, 1), -4);
  EXPECT_EQ(VreclC(u, 1), 2);
  EXPECT_EQ(VwritrC(u, 1, r1, 1), -5);
  EXPECT_EQ(VheadwC(u, head, 1), -5);
  VcloseC(u);

  // Damaged record files open as what they are: words, not records.
  for (std::uintmax_t cut : {4u, 12u, 20u}) {
    // Each cut starts from a fresh copy; 4, 12 and 20 bytes take one, three and five words off the
    // end.
    fs::copy_file(f, f + ".cut", fs::copy_options::overwrite_existing);
    fs::resize_file(f + ".cut", fs::file_size(f) - cut);
    u = VopenC((f + ".cut").c_str(), n, 1, 2, flags);
    ASSERT_GT(u, 0);
    EXPECT_EQ(VnrecC(u), -1) << cut;
    EXPECT_EQ(VheadrC(u, back, 4, type), -1);
    VcloseC(u);
  }
}

TEST(RecordFiles, WordFilesStayPlainWords) {
  gvResetProcessState();
  TempDir dir;
  std::string f = (dir.path() / "w").string();
  int32_t u = VcreatC(f.c_str(), 0, 2, 1, 2, 0);
  int32_t w[2] = {0x46525647, 1};  // the record file's mark as data
  ASSERT_EQ(VwritrC(u, 1, w, 2), 0);
  EXPECT_EQ(VheadwC(u, w, 1), -1);
  EXPECT_EQ(VnrecC(u), -1);
  ASSERT_EQ(VcloseC(u), 0);
  // Two words of 4 bytes make 8, so nothing was added around the data.
  EXPECT_EQ(fs::file_size(f), 8u);
  int32_t n = 0, flags = 0;
  u = VopenC(f.c_str(), n, 1, 2, flags);
  EXPECT_EQ(n, 2);
  int32_t back[2] = {};
  EXPECT_EQ(VreadrC(u, 2, back, 1), 1);
  EXPECT_EQ(back[0], 1);
  VcloseC(u);
}

TEST(RecordFiles, BitSetsAndTextsAsRecords) {
  gvResetProcessState();
  TempDir dir;
  std::string f = (dir.path() / "b").string();
  int32_t u = VcreatC(f.c_str(), 5, 2, 1, 2, 0);
  int32_t set = 0;
  BITCRE(set);
  // With 32 bits to a word, 32 and 33 lie on either side of a word boundary and 70 falls in the
  // third word.
  for (int32_t n : {1, 32, 33, 70}) BITSET(set, n);
  ASSERT_EQ(bitwtrC(u, 1, set), 0);
  bitclsC(set);
  std::vector<int32_t> words = chrstrC("tile_12");
  // Seven characters fill two 4-byte words; "abcd" below fits exactly one, with no extra word to
  // mark the end.
  EXPECT_EQ(words.size(), 2u);
  VwritrC(u, 2, words.data(), 2);
  VcloseC(u);
  int32_t n = 0, flags = 0;
  u = VopenC(f.c_str(), n, 1, 2, flags);
  int32_t back = bitrdrC(u, 1);
  ASSERT_GT(back, 0);
  std::vector<int32_t> on;
  for (int32_t b = 1; b <= BITLEN(back); ++b)
    if (BITTST(back, b)) on.push_back(b);
  EXPECT_EQ(on, std::vector<int32_t>({1, 32, 33, 70}));
  bitclsC(back);
  EXPECT_EQ(bitrdrC(u, 2), 0) << "a text record is no bit set";
  EXPECT_EQ(bitrdrC(u, 9), 0);
  int32_t text[2];
  VreadrC(u, 2, text, 2);
  char out[16];
  EXPECT_EQ(strchC(text, 2, out, sizeof out), 7);
  EXPECT_STREQ(out, "tile_12");
  // Seven characters and the closing NUL need 8 bytes, so room for 7 is refused.
  EXPECT_EQ(strchC(text, 2, out, 7), -1);
  VcloseC(u);
  words = chrstrC("abcd");
  EXPECT_EQ(words.size(), 1u);
  EXPECT_EQ(strchC(words.data(), 1, out, sizeof out), 4);
}

TEST(HistoryNames, MadeAndTurnedBack) {
  char name[64] = "/ws/roads";
  EXPECT_EQ(qhstnam(name), 0);
  ASSERT_EQ(hstnam(name, sizeof name, 0), 0);
  EXPECT_STREQ(name, "/ws/roads_hst");
  EXPECT_EQ(qhstnam(name), 1);
  ASSERT_EQ(hstnam(name, sizeof name, 0), 0);
  EXPECT_STREQ(name, "/ws/roads_hst");
  ASSERT_EQ(hstnam(name, sizeof name, 1), 0);
  EXPECT_STREQ(name, "/ws/roads");
  char small[8] = "abcdef";
  // "abcdef_hst" takes 11 bytes with its NUL; 8 are too few, and the buffer must keep its old
  // text.
  EXPECT_EQ(hstnam(small, sizeof small, 0), -1);
  EXPECT_STREQ(small, "abcdef");
}
