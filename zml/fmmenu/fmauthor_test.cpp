// Form files written as an author would write them, and damaged ones: the field table, the
// messages with their lines, and the file closed afterwards.
#include "zml/fmmenu/fmtestform.h"

#include <cstdio>

namespace {
std::string dump() {
  const FmMenu& f = fmmenu();
  std::string s;
  char buf[512];
  std::snprintf(buf, sizeof buf, "NFIELD %d FRMLIN %d FRMWID %d STRFLD %d NXTFLD %d CHCUSD %d HASBAR %d BARHDR %d BARITM %d\n",
                f.NFIELD, f.FRMLIN, f.FRMWID, f.STRFLD, f.NXTFLD, f.CHCUSD, f.HASBAR, f.BARHDR, f.BARITM);
  s += buf;
  for (int i = 1; i <= f.NFIELD; ++i) {
    std::snprintf(buf, sizeof buf, "%3d [%s] typ %d ty2 %d r%d c%d w%d opt %d var [%s] nxt [%s] lo %g hi %g st %g siz %d nrw %d val [%s] ini [%s] lst [%s]\n",
                  i, std::string(f.FLDNAM[i].view()).c_str(), f.FLDTYP[i], f.FLDTY2[i], f.FLDROW[i], f.FLDCOL[i], f.FLDWID[i], f.OPTION[i],
                  std::string(f.FLDVAR[i].view()).c_str(), std::string(f.NXTNAM[i].view()).c_str(), f.FLDLOW[i], f.FLDHIH[i], f.FLDSTP[i],
                  f.FLDSIZ[i], f.FLDNRW[i], f.FLDVAL[i] > 0 ? strtext(f.FLDVAL[i]).c_str() : "",
                  f.INIVAL[i] > 0 ? strtext(f.INIVAL[i]).c_str() : "", f.LSTSPC[i] > 0 ? strtext(f.LSTSPC[i]).c_str() : "");
    s += buf;
  }
  return s;
}
}  // namespace

class AuthorFormTest : public FormFileTest {
 protected:
  int32_t layout(int32_t dclass) {
    MessageCapture capture;
    int32_t st = -9;
    FMRDCL(dclass, st);
    messages_ = capture.text();
    return st;
  }
};

// Class 1 writes the whole part of a REAL bound however large it is.
TEST_F(AuthorFormTest, ClassOneSliderWithLargeRealBounds) {
  ASSERT_EQ(read(" %s\n%s SLIDER northing 60 REAL -3000000000.5 1e12\n"), 0) << messages_;
  ASSERT_EQ(layout(1), 0) << messages_;
  const FmMenu& f = fmmenu();
  ASSERT_EQ(f.NFIELD, 4);
  EXPECT_EQ(text(f.FLDVAL[2]), "(-3000000000)");
  EXPECT_EQ(text(f.FLDVAL[4]), "(1000000000000)");
  EXPECT_EQ(f.FLDWID[1], 13);
  EXPECT_EQ(f.FLDWID[2], 11 + 3);
  EXPECT_EQ(f.FLDWID[3], 60 - 13 - (11 + 3) - (13 + 3));
}

// A width below 1 is no width (and -99 is not taken for a field never defined); a width or a
// list height beyond a line's 1024 columns is refused before the layout adds it up.
TEST_F(AuthorFormTest, WidthsAndRowsOutOfRangeAreRefused) {
  const std::string def = " %f\n";
  struct Case {
    std::string body;
    const char* message;
  } cases[] = {
      {def + "%f INPUT v 0 INTEGER\n", "Invalid field width (line 3)"},
      {def + "%f INPUT v -99 INTEGER\n", "Invalid field width (line 3)"},
      {def + "%f DISPLAY v -4\n", "Invalid field width (line 3)"},
      {def + "%f DISPLAY v 2147483647\n", "Invalid field width (line 3)"},
      {def + "%f SLIDER v 2147483647 INTEGER 0 9\n", "Invalid field width (line 3)"},
      {def + "%f INPUT v 5 SCROLL YES ROWS 2147483647 FILE\n", "Invalid number of ROWS: 2147483647 (line 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(read(c.body), -1);
    EXPECT_NE(messages_.find(c.message), std::string::npos) << messages_;
  }
  ASSERT_EQ(read(def + "%f INPUT v 1024 SCROLL YES ROWS 1024 FILE\n"), 0) << messages_;
  ASSERT_EQ(layout(2), 0) << messages_;
  EXPECT_EQ(fmmenu().FRMWID, 1 + 1024);
  EXPECT_EQ(fmmenu().FRMLIN, 1024);
}

// A label whose quote is never closed loses only its opening quote; its width is never below 0.
TEST_F(AuthorFormTest, ALabelWithAnUnclosedQuote) {
  ASSERT_EQ(read(" %c\n%c CHOICE v SINGLE A 'B\n"), 0) << messages_;
  const FmMenu& f = fmmenu();
  EXPECT_EQ(text(f.CHCLAB[2]), "B");
  EXPECT_EQ(f.CHCWID[2], 1);
  EXPECT_EQ(f.FLDWID[1], 3);
  ASSERT_EQ(read(" %c\n%c CHOICE v SINGLE A '\n"), 0) << messages_;
  EXPECT_EQ(f.CHCWID[2], 0);
  EXPECT_EQ(f.FLDWID[1], 2);
}

// Tabs separate like blanks: a row of tabs is an empty row, and a text row keeps no tabs at
// its ends.
TEST_F(AuthorFormTest, TabsAreBlanks) {
  ASSERT_EQ(read("\tTitle\t\t\n\t\t\n Name:\t%f\n%f\tINPUT\tv\t5\tINTEGER\n"), 0) << messages_;
  const FmMenu& f = fmmenu();
  ASSERT_EQ(f.NFIELD, 3);
  EXPECT_EQ(text(f.FLDVAL[1]), "Title");
  EXPECT_EQ(f.FLDCOL[1], 2);
  EXPECT_EQ(f.FLDWID[1], 5);
  EXPECT_EQ(f.FLDROW[2], 3);
  EXPECT_EQ(text(f.FLDVAL[2]), "Name:");
  EXPECT_EQ(f.FLDNAM[3].view(), "F");
  EXPECT_EQ(f.FLDCOL[3], 8);
  EXPECT_EQ(f.FRMLIN, 3);
}

TEST_F(AuthorFormTest, Explore) {
  const char* env = std::getenv("FORMFILE");
  if (!env) GTEST_SKIP() << "set FORMFILE to a form file body to print its field table";
  std::ifstream in(env, std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t st = read(body);
  std::printf("READ st %d msgs [%s]\n%s", st, messages_.c_str(), dump().c_str());
  if (st != 0) return;
  const char* cls = std::getenv("FORMCLASS");
  if (cls) {
    st = layout(std::atoi(cls));
    std::printf("LAYOUT %s st %d msgs [%s]\n%s", cls, st, messages_.c_str(), dump().c_str());
  }
}
