// The form's menu bar: headers and items from the parser's sink, their limits, and the item
// iterator.
#include <gtest/gtest.h>

#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/fmmenu/fmbar.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/zml/strpool.h"

namespace {
// Each test starts with reset process state, messages and strings initialised, and then an emptied
// form, so the entries it adds count from 1.
class FormBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    FLDCLR(true, 1, 100);
  }
};

TEST_F(FormBarTest, HeadersAndItemsFillTheFormsBar) {
  const MenuBarSink& s = fmSink();
  int32_t first = 0, st = 9;
  s.header(Field::of("'File'"), Field::of("fileref"), kPdItem, first, st);
  EXPECT_EQ(st, 0);
  s.choice(Field::of("Open"), Field::of(""), Field::of("&r open"), kPdItem, first, st);
  // A separator passes through the same call as an item and takes an entry of its own.
  s.choice(Field::of(""), Field::of(""), Field::of(""), kPdSeparator, first, st);
  s.choice(Field::of("A very long item text that is wider than the limit"), Field::of(""), Field::of(""), kPdItem,
           first, st);
  s.header(Field::of(""), Field::of(""), kPdEndMenu, first, st);
  const FmMenu& f = fmmenu();
  // The end mark is counted as the second header.
  EXPECT_EQ(f.BARHDR, 2);
  EXPECT_EQ(f.BARITM, 3);
  EXPECT_EQ(strtext(f.BHTEXT[1]), "File");
  // Both fields hold one handle, not two copies of the text.
  EXPECT_EQ(f.BHTXT2[1], f.BHTEXT[1]);
  EXPECT_EQ(strtext(f.BHREF[1]), "FILEREF");
  EXPECT_EQ(f.BHFRST[1], 1);
  EXPECT_EQ(f.BHCNT[1], 3);
  // The longest text has 50 characters, so the cap of 32 decides.
  EXPECT_EQ(f.BHWIDE[1], 32);
  EXPECT_EQ(f.BHTEXT[2], kPdEndMenu);
  EXPECT_EQ(strtext(f.BIACT[1]), "&r open");
  EXPECT_EQ(f.BIACT[3], f.BITEXT[3]);  // an item without a command runs its text
  struct Expect {
    int32_t kind;
    const char* text;
  } expect[] = {{0, "Open"}, {kPdSeparator, ""}, {0, "A very long item text that is wider than the limit"}};
  // One index runs through all calls; starting at 1, it stands at 4 after three entries.
  int32_t index = 1;
  for (const Expect& e : expect) {
    Chars<256> text;
    int32_t kind = 9, length = 0, enabled = 0;
    FMNXCH(index, kind, text, length, enabled);
    EXPECT_EQ(kind, e.kind);
    EXPECT_EQ(text.view(), e.text);
    EXPECT_EQ(enabled, 1);
  }
  EXPECT_EQ(index, 4);
}

TEST_F(FormBarTest, LimitsAndAnItemBeforeAnyHeader) {
  int32_t first = 0, st = 0;
  {
    MessageCapture cap;
    // BARHDR is still 0 here, so the item is refused before it takes an entry.
    FMRDCH(Field::of("x"), Field::of(""), Field::of(""), kPdItem, first, st);
    EXPECT_EQ(st, -3);
    EXPECT_TRUE(cap.has("The first menu line is a submenu line")) << cap.text();
  }
  // Twenty headers fill the table exactly; only the next one is refused.
  for (int i = 0; i < 20; ++i) FMRDBH(Field::of("H"), Field::of(""), kPdItem, first, st);
  EXPECT_EQ(st, 0);
  MessageCapture cap;
  FMRDBH(Field::of("H"), Field::of(""), kPdItem, first, st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.has("Maximum limit of 20 menu bar headers reached")) << cap.text();
  // The refused header did not advance BARHDR, so these 400 items all go to header 20.
  for (int i = 0; i < 400; ++i) FMRDCH(Field::of("c"), Field::of(""), Field::of(""), kPdItem, first, st);
  EXPECT_EQ(st, 0);
  FMRDCH(Field::of("c"), Field::of(""), Field::of(""), kPdItem, first, st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.has("Maximum limit of 400 sub-menu choices reached")) << cap.text();
  // A refused item leaves the count as it was.
  EXPECT_EQ(fmmenu().BARITM, 400);
}
}  // namespace
