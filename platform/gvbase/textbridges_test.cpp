// Translation, replacement, field blocks and date formatting for the interpreter's functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gvbase/formatdate.h"
#include "platform/gvbase/fstrings.h"
#include "platform/gvbase/strsubst.h"

TEST(TextBridges, TranslateAndReplace) {
  char t[] = "abcabc";
  strsub(t, "ab", "x");
  EXPECT_STREQ(t, "x cx c");  // a character without a counterpart becomes a blank
  struct Row {
    const char *text, *target, *with, *out;
  };
  // The "aaa" row shows that inserted text is not searched again, since that would never end. The
  // others cover an empty target, a replacement that leaves nothing and a target that does not
  // occur.
  for (Row r : {Row{"a.b.c", ".", "/", "a/b/c"}, Row{"aaa", "a", "aa", "aaaaaa"}, Row{"abc", "", "x", "abc"},
                Row{"abc", "abc", "", ""}, Row{"xyz", "q", "r", "xyz"}}) {
    char* out = strrpl(r.text, r.target, r.with);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, r.out) << r.text << " " << r.target;
    strrpl_mem_free(out);
  }
}

TEST(TextBridges, FieldBlocks) {
  const char* texts[] = {"ab", "abcd", ""};
  int32_t width = 1;
  char* block = make_fstrings(3, texts, width);
  ASSERT_NE(block, nullptr);
  // The width grows from 1 to the longest text, "abcd", and three fields of 4 make the 12 bytes
  // below.
  EXPECT_EQ(width, 4);
  EXPECT_EQ(std::string(block, 12), "ab  abcd    ");
  free_fstrings(block);
  width = 80;
  block = make_fstrings(0, nullptr, width);
  // Without texts the width passed in stands, and the block still has a blank to read.
  EXPECT_EQ(width, 80);
  EXPECT_EQ(block[0], ' ');
  free_fstrings(block);
  char f[6] = "ab  x";
  // The NUL goes to index 3, right after the three characters, so the trailing blank stays, unlike
  // with f772cee.
  f772ccp(f, 3);
  EXPECT_STREQ(f, "ab ");
}

TEST(TextBridges, FormatDate) {
  struct Row {
    const char *date, *format, *out;
  };
  char out[64];
  // Dates come with and without hyphens and format names in either case; February 29 is accepted
  // because 2024 is a leap year.
  for (Row r : {Row{"19970806", "DEFAULT", "1997-08-06"}, Row{"1997-08-06", "usa", "08/06/1997"},
                Row{"20241109", "VIS", "09 Nov 2024"}, Row{"20240229", "cal", "February 29, 2024"},
                Row{"19971112", "TABLO", "11/12/1997"}}) {
    ASSERT_EQ(gv_formatdate(r.date, r.format, out, sizeof out), 0) << r.date;
    EXPECT_STREQ(out, r.out);
  }
  // 2023 has no February 29, and there is no month 13.
  for (const char* bad : {"20230229", "19971301", "abc", ""}) EXPECT_EQ(gv_formatdate(bad, "DEFAULT", out, 64), -1) << bad;
  EXPECT_EQ(gv_formatdate("19970806", "NOSUCH", out, 64), -1);
  // "1997-08-06" needs 11 bytes with its NUL, so a buffer of 5 is refused rather than given a cut
  // date.
  EXPECT_EQ(gv_formatdate("19970806", "DEFAULT", out, 5), -1);
}
