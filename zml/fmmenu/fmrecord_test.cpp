// The form working copy: option bits, the field table routines, the next-field walk, and the
// form record through the form store (store, load, save, copy, in-use, free).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace {
// Each test starts from a reset process, a fresh string pool and form store, and a working copy
// with all 100 slots cleared, so handles, form ids and field numbers from one test cannot reach
// the next.
class FormRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    FMINI();
    FLDCLR(true, 1, 100);
  }
};

std::string text(int32_t h) { return strtext(h); }
int32_t handle(const char* t) { return strcre(Field::of(t)); }

// A field of a kind at a place, with a value text.
void place(int i, int32_t kind, int row, int col, const char* value) {
  FmMenu& f = fmmenu();
  f.FLDTYP[i] = kind;
  f.FLDROW[i] = row;
  f.FLDCOL[i] = col;
  f.FLDWID[i] = 4;
  // Zero means no option is set. A cleared slot holds -99 here, which makes FLDQFL end fatally.
  f.OPTION[i] = 0;
  f.FLDVAL[i] = handle(value);
  // The count only grows, so places may be filled in any order: 3 and then 1 leaves NFIELD at 3.
  f.NFIELD = std::max(f.NFIELD, int32_t(i));
}

TEST_F(FormRecordTest, OptionBitsAreSetAndTestedOneByOne) {
  for (int32_t bit = 1; bit <= 19; ++bit) {
    int32_t w = 0;
    FLDFLG(bit, true, w);
    // Bit n has the value 2 to the power n-1, so bit 1 gives 1, bit 12 gives 2048 and bit 19 gives
    // 262144.
    EXPECT_EQ(w, int32_t(1) << (bit - 1)) << bit;
    for (int32_t b = 1; b <= 19; ++b) EXPECT_EQ(FLDQFL(b, w), b == bit) << bit << " " << b;
    FLDFLG(bit, false, w);
    EXPECT_EQ(w, 0);
  }
  int32_t w = 0;
  FLDFLG(5, true, w);
  FLDFLG(19, true, w);
  FLDFLG(0, true, w);
  EXPECT_EQ(w, 0);
  // A slot's first option starts from a cleared word.
  w = -99;
  // -99 has many bits set in two's complement, so or-ing bit 12 into it would not give exactly
  // 2048.
  FLDFLG(12, true, w);
  EXPECT_EQ(w, 1 << 11);
}

TEST_F(FormRecordTest, BrokenOptionUseIsFatal) {
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  int32_t w = 0;
  const Case cases[] = {
      {"Invalid OPTFLG (FLDFLG)", [&] { FLDFLG(20, true, w); }},
      {"Invalid OPTFLG (FLDFLG)", [&] { FLDFLG(-1, true, w); }},
      {"Invalid OPTFLG (FLDQFL)", [&] { FLDQFL(0, w); }},
      {"Invalid OPTFLG (FLDQFL)", [&] { FLDQFL(20, w); }},
      {"Uninitialized OPTION(FLDQFL)", [&] { FLDQFL(3, -99); }},
      {"Invalid DIRECT (FLDNXT)", [&] {
         int32_t r = 0;
         FLDNXT(1, 2, r);
       }},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    EXPECT_NE(endCode(c.call), -1) << c.message;
    EXPECT_TRUE(cap.has(c.message)) << cap.text();
  }
  // A cleared slot has no options yet.
  MessageCapture cap;
  // Slot 7 was never placed, so it still holds the -99 that FLDCLR wrote in SetUp.
  EXPECT_NE(endCode([] { FLDQFL(1, fmmenu().OPTION[7]); }), -1);
  EXPECT_TRUE(cap.has("Uninitialized OPTION(FLDQFL)"));
}

TEST_F(FormRecordTest, ClearGivesSlotAndFormDefaults) {
  FmMenu& f = fmmenu();
  place(3, kFldInput, 2, 5, "x");
  f.FLDNAM[3].set("N");
  f.ENABLD[3] = 0;
  f.NXTFLD = 0;
  f.MSGVAR.set("MSG");
  f.BHENAB[4] = 0;
  f.BITEXT[9] = 12;
  // The slot range is just 3, yet the all flag also resets the form words and the whole bar:
  // header 4 and item 9 lie outside that range.
  FLDCLR(true, 3, 3);
  EXPECT_EQ(f.FLDTYP[3], kFldFree);
  EXPECT_EQ(f.FLDWID[3], -99);
  EXPECT_EQ(f.OPTION[3], -99);
  EXPECT_EQ(f.FLDSIZ[3], 1024);
  EXPECT_EQ(f.FLDNRW[3], 1);
  EXPECT_EQ(f.FLDVAL[3], 0);
  EXPECT_EQ(f.ENABLD[3], 1);
  EXPECT_EQ(f.FLDNAM[3].len(), 0u);
  EXPECT_EQ(f.NFIELD, 0);
  EXPECT_EQ(f.NXTFLD, -99);
  EXPECT_EQ(f.STRFLD, -99);
  EXPECT_EQ(f.MSGVAR.len(), 0u);
  EXPECT_EQ(f.BHENAB[4], 1);
  EXPECT_EQ(f.BITEXT[9], 0);
  // Without the all flag only the slots change.
  f.NXTFLD = 4;
  FLDCLR(false, 1, 100);
  EXPECT_EQ(f.NXTFLD, 4);
}

TEST_F(FormRecordTest, InsertMovesFieldsUpAndOpensClearedSlots) {
  FmMenu& f = fmmenu();
  place(1, kFldLabel, 1, 1, "one");
  place(2, kFldInput, 1, 6, "two");
  place(3, kFldButton, 2, 1, "three");
  f.FLDNAM[2].set("B");
  f.FLDLOW[2] = 1.5;
  f.ENABLD[2] = 0;
  const int32_t h2 = f.FLDVAL[2], h3 = f.FLDVAL[3];
  FLDINS(1, 2);
  // The caller raises the field count after the insertion, because FLDINS needs the old NFIELD to
  // know the last field to move. Field 2 is now 4 and field 3 is 5.
  f.NFIELD += 2;
  EXPECT_EQ(f.FLDTYP[4], kFldInput);
  EXPECT_EQ(f.FLDVAL[4], h2);  // moved, not duplicated
  EXPECT_EQ(f.FLDVAL[5], h3);
  EXPECT_EQ(f.FLDNAM[4].view(), "B");
  EXPECT_EQ(f.FLDLOW[4], 1.5);
  EXPECT_EQ(f.ENABLD[4], 1);  // the enabled flag stays with its slot
  for (int i : {2, 3}) {
    EXPECT_EQ(f.FLDTYP[i], kFldFree);
    EXPECT_EQ(f.FLDVAL[i], 0);
  }
  EXPECT_EQ(text(f.FLDVAL[1]), "one");
  // Moving fields past the last slot would lose them.
  f.NFIELD = 99;
  MessageCapture cap;
  // 99 fields plus 2 would need slot 101, one past the last.
  EXPECT_NE(endCode([] { FLDINS(50, 2); }), -1);
  EXPECT_TRUE(cap.has("Too many fields (FLDINS)"));
}

TEST_F(FormRecordTest, CopyGivesTheCopyHandlesOfItsOwn) {
  FmMenu& f = fmmenu();
  place(1, kFldSlider, 3, 10, "5");
  f.INIVAL[1] = handle("7");
  f.HLPTXT[1] = handle("help me");
  f.FLDNAM[1].set("S");
  f.FLDHIH[1] = 100;
  f.CHCCNT[1] = 2;
  FLDCPY(1, 2);
  EXPECT_EQ(f.FLDTYP[2], kFldSlider);
  EXPECT_EQ(f.FLDCOL[2], 10);
  EXPECT_EQ(f.FLDHIH[2], 100);
  EXPECT_EQ(f.CHCCNT[2], 2);
  EXPECT_EQ(f.FLDNAM[2].view(), "S");
  EXPECT_EQ(f.ERRTXT[2], 0);
  for (auto* p : {&f.FLDVAL, &f.INIVAL, &f.HLPTXT}) {
    EXPECT_NE((*p)[2], (*p)[1]);
    EXPECT_EQ(text((*p)[2]), text((*p)[1]));
  }
  strrel(f.HLPTXT[1]);
  EXPECT_EQ(text(f.HLPTXT[2]), "help me");
}

TEST_F(FormRecordTest, NextFieldSkipsDisplaysAndLabels) {
  place(1, kFldLabel, 1, 1, "L");
  place(2, kFldInput, 1, 5, "");
  place(3, kFldDisplay, 2, 1, "");
  place(4, kFldButton, 3, 1, "B");
  place(5, kFldLabel, 4, 1, "L");
  // The walk starts beside the given field and wraps at both ends. From 4 forwards it passes label
  // 5 and label 1 and stops at 2; from 1 backwards it wraps to label 5 and stops at 4. From 0 it
  // begins with field 1.
  struct Case {
    int32_t from, direction, expected;
  } cases[] = {{0, 1, 2}, {2, 1, 4}, {4, 1, 2}, {5, 1, 2}, {2, -1, 4}, {4, -1, 2}, {1, -1, 4}};
  for (const Case& c : cases) {
    int32_t r = -7;
    FLDNXT(c.from, c.direction, r);
    EXPECT_EQ(r, c.expected) << c.from << " " << c.direction;
  }
  // Only labels and displays: both directions end, with field 1.
  fmmenu().FLDTYP[2] = fmmenu().FLDTYP[4] = kFldLabel;
  for (int32_t d : {1, -1})
    for (int32_t from : {0, 3, 5}) {
      int32_t r = -7;
      FLDNXT(from, d, r);
      EXPECT_EQ(r, 1);
    }
}

// A form with something in every area of the record.
void fillForm() {
  FmMenu& f = fmmenu();
  place(1, kFldLabel, 1, 1, "Name");
  place(2, kFldInput, 1, 6, "abc");
  f.FLDNAM[2].set("N");
  f.FLDVAR[2].set("V");
  f.FLDVR2[2].set("W");
  // The last slot, far beyond NFIELD, shows that whole arrays travel and not just the fields in
  // use.
  f.NXTNAM[100].set("LAST");
  // -0.1 has no exact binary form and 1e300 is beyond single precision, so a pass through a
  // narrower type would change them.
  f.FLDLOW[2] = -0.1;
  f.FLDHIH[2] = 1e300;
  f.FLDSTP[2] = 0.25;
  f.FILLED[2] = 1;
  f.LSTSPC[2] = handle("COVERAGE -POLY");
  f.CHCLAB[5] = handle("Yes");
  f.CHCVAL[5] = handle("1");
  f.CHCUSD = 5;
  f.FRMLIN = 1;
  f.STRFLD = 2;
  f.NXTFLD = -1;
  f.MSGVAR.set("MESSAGE");
  f.FRMINI = handle("&type hello");
  f.HASBAR = 1;
  f.BARHDR = 1;
  f.BHTEXT[1] = handle("File");
  // Header 1 uses one handle for both texts. A copy of the form has to keep the two equal, which
  // the copy test checks.
  f.BHTXT2[1] = f.BHTEXT[1];
  f.BARITM = 1;
  f.BITEXT[1] = handle("Quit");
  f.BIACT[1] = handle("&return");
  f.title.set("Edit the name");
}

TEST_F(FormRecordTest, StoredFormLoadsBackEqual) {
  fillForm();
  const FmMenu before = fmmenu();
  int32_t id = 0;
  FMSTOR(Field::of(""), Field::of("MAIN"), id);
  EXPECT_EQ(id, 7000001);
  // The record image: names from word 3282, the doubles as they were.
  const auto* w = reinterpret_cast<const int32_t*>(&fmstore().rec);
  // Each name takes 32 bytes, so the extra 32 steps over one name to reach field 2's, which is
  // padded with blanks.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(w) + 3282 * 4 + 32, "N   ", 4), 0);
  double low = 0;
  // The offset is 65 words or 260 bytes, not a multiple of 8, so the double is copied out and not
  // read through a double pointer.
  std::memcpy(&low, w + 37 + 28, 8);
  EXPECT_EQ(low, -0.1);

  FLDCLR(true, 1, 100);
  fmmenu().title = Chars<128>();
  FMLOAD(id);
  const FmMenu& f = fmmenu();
  EXPECT_EQ(f.NFIELD, 2);
  EXPECT_EQ(f.FLDTYP[2], kFldInput);
  EXPECT_EQ(f.FLDCOL[2], 6);
  EXPECT_EQ(f.FLDVAR[2].view(), "V");
  EXPECT_EQ(f.FLDVR2[2].view(), "W");
  EXPECT_EQ(f.NXTNAM[100].view(), "LAST");
  EXPECT_EQ(f.FLDHIH[2], 1e300);
  EXPECT_EQ(f.FLDSTP[2], 0.25);
  // The same handle number comes back: storing and loading pass handles on and do not duplicate
  // the texts.
  EXPECT_EQ(f.FLDVAL[2], before.FLDVAL[2]);
  EXPECT_EQ(text(f.LSTSPC[2]), "COVERAGE -POLY");
  EXPECT_EQ(text(f.CHCLAB[5]), "Yes");
  EXPECT_EQ(f.CHCUSD, 5);
  EXPECT_EQ(f.NXTFLD, -1);
  EXPECT_EQ(f.MSGVAR.view(), "MESSAGE");
  EXPECT_EQ(text(f.FRMINI), "&type hello");
  EXPECT_EQ(text(f.BIACT[1]), "&return");
  EXPECT_EQ(f.BHTXT2[1], f.BHTEXT[1]);
  EXPECT_EQ(f.title.view(), "Edit the name");
  Chars<128> name;
  FMNAME(name);
  EXPECT_EQ(name.view(), "Edit the name");
  // A save carries changes; the stored form is still found by nothing but its id.
  fmmenu().FLDCOL[2] = 9;
  fmmenu().title.set("Other");
  FMSAVE(id);
  FLDCLR(true, 1, 100);
  FMLOAD(id);
  EXPECT_EQ(fmmenu().FLDCOL[2], 9);
  EXPECT_EQ(fmmenu().title.view(), "Other");
}

TEST_F(FormRecordTest, CopyOwnsItsTextsAndStartsAfresh) {
  fillForm();
  int32_t id = 0;
  FMSTOR(Field::of(""), Field::of("MAIN"), id);
  int32_t copy = id;
  // FMCOPY takes the source id in its last argument and puts the new id there. The copy is then
  // the working copy, which the two reads below rely on.
  FMCOPY(Field::of(""), Field::of("MAIN"), copy);
  EXPECT_EQ(copy, 7000002);
  EXPECT_EQ(fmmenu().QFIRST, 1);
  const int32_t copyValue = fmmenu().FLDVAL[2];
  FMLOAD(id);
  EXPECT_NE(fmmenu().FLDVAL[2], copyValue);
  // Freeing the original releases its texts only.
  FMFREE(id - 7000000);
  FMLOAD(copy);
  const FmMenu& f = fmmenu();
  EXPECT_EQ(text(f.FLDVAL[2]), "abc");
  EXPECT_EQ(text(f.BHTEXT[1]), "File");
  EXPECT_EQ(text(f.BIACT[1]), "&return");
  EXPECT_EQ(text(f.FRMINI), "&type hello");
  EXPECT_EQ(f.title.view(), "Edit the name");
  EXPECT_EQ(f.BHTXT2[1], f.BHTEXT[1]);
}

TEST_F(FormRecordTest, EndingUseClearsValueFlagsOfThatForm) {
  fillForm();
  int32_t a = 0, b = 0, r = 0;
  FMSTOR(Field::of(""), Field::of("MAIN"), a);
  fmmenu().FILLED[1] = 1;
  fmmenu().FLDCOL[1] = 40;
  FMSTOR(Field::of(""), Field::of("MAIN"), b);
  // The first argument of FMUSED is 1 to begin use, -1 to end it and 0 to ask. The answer is 1
  // while the form is in use and -1 after the end.
  FMUSED(1, a, r);
  FMUSED(0, a, r);
  EXPECT_EQ(r, 1);
  // b is the working copy; ending a's use must change a, not write b over it.
  FMUSED(-1, a, r);
  FMUSED(0, a, r);
  EXPECT_EQ(r, -1);
  FMLOAD(a);
  EXPECT_EQ(fmmenu().FILLED[2], 0);
  EXPECT_EQ(fmmenu().QFIRST, 1);
  // Column 1 is a's own; b had 40 while it was the working copy, so 40 here would mean that b was
  // written over a.
  EXPECT_EQ(fmmenu().FLDCOL[1], 1);
  FMLOAD(b);
  EXPECT_EQ(fmmenu().FLDCOL[1], 40);
  EXPECT_EQ(fmmenu().FILLED[1], 1);
}
}  // namespace
