// Form files written as an author would write them, and damaged ones: the field table, the
// messages with their lines, and the file closed afterwards.
#include "zml/fmmenu/fmtestform.h"

#include <vector>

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

// A data-entry form as an author writes it, with a menu bar and CRLF line ends: its field
// table, its rewrite for display class 2, and the stored form loading back equal.
TEST_F(AuthorFormTest, ADataEntryFormWithAMenuBar) {
  std::string bar = write("bar.menu",
                          "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\"\n  &MENUITEM \"Save\" &r save\n"
                          "  &MENUITEM \"Quit\" &return\n&END_BLOCK\n&BEGIN_BLOCK \"Help\"\n"
                          "  &MENUITEM \"About\" &s x = 1\n&END_BLOCK\n&END_MENU\n");
  std::string form =
      "/* Parcel data entry form\n"
      "          Parcel attribute entry\n"
      "Parcel id:  %pid          Owner: %owner\n"
      "Zoning:     %zone\n"
      "Area (ha):  %area    Surveyed: %surv\n"
      "Land use:   %use\n"
      "Coverage:   %cov\n"
      "Status:     %stat\n"
      " %ok  %cancel  %set\n"
      "\n"
      "%PID INPUT parcel_id 10 REQUIRED HELP 'Unique parcel number' NEXT %owner INTEGER\n"
      "%owner INPUT owner 30 INITIAL 'unknown' QUERY 'Name of the owner' CHARACTER\n"
      "%zone CHOICE zone KEEP 'Residential' R 'Commercial' C 'Industrial' I\n"
      "%area SLIDER area 30 STEP 0.25 REAL 0 500\n"
      "%surv CHECKBOX surveyed INITIAL .false.\n"
      "%use INPUT landuse 20 TYPEIN YES SCROLL YES ROWS 4 ITEM landuse.lut landuse\n"
      "%cov INPUT cover 20 SCROLL YES COVERAGE -POLY\n"
      "%stat DISPLAY status 40\n"
      "%ok BUTTON 'Apply now' &RUN apply %pid%\n"
      "%cancel BUTTON CANCEL Quit &RETURN\n"
      "%set SETBUTTON 'Reset' zone R\n"
      "%FORMOPT STARTFIELD %owner NEXTFIELD ADVANCE ~\n"
      "  MESSAGEVARIABLE msg SETVARIABLES IMMEDIATE\n"
      "%FORMOPT MENU " + bar + "\n"
      "%FORMINIT &s status = 'editing'\n";
  std::string crlf;
  for (char c : form) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(read(crlf), 0) << messages_;
  const FmMenu& f = fmmenu();
  ASSERT_EQ(f.NFIELD, 20);
  EXPECT_EQ(f.FRMLIN, 9);  // eight rows and the empty one
  EXPECT_EQ(f.STRFLD, field("OWNER"));
  EXPECT_EQ(f.NXTFLD, -1);
  EXPECT_EQ(f.MSGVAR.view(), "MSG");
  EXPECT_EQ(f.QIMMED, 1);
  EXPECT_EQ(text(f.FRMINI), "&s status = 'editing'");
  EXPECT_EQ(text(f.FLDVAL[1]), "Parcel attribute entry");
  EXPECT_EQ(f.FLDCOL[1], 11);
  int pid = field("PID"), zone = field("ZONE"), area = field("AREA"), use = field("USE"), cov = field("COV");
  EXPECT_EQ(f.FLDCOL[pid], 13);
  EXPECT_EQ(f.NXTNAM[pid].view(), "OWNER");
  EXPECT_TRUE(bit(pid, 1) && bit(pid, 4) && bit(pid, 12));
  EXPECT_EQ(text(f.HLPTXT[pid]), "Unique parcel number");
  EXPECT_EQ(text(f.INIVAL[field("OWNER")]), "unknown");
  EXPECT_EQ(f.FLDWID[zone], 33);
  EXPECT_EQ(f.CHCCNT[zone], 3);
  EXPECT_EQ(text(f.CHCVAL[3]), "I");
  EXPECT_EQ(f.FLDHIH[area], 500);
  EXPECT_EQ(f.FLDSTP[area], 0.25);
  EXPECT_EQ(f.CHCCNT[area], 2);  // decimals of the step
  EXPECT_EQ(text(f.INIVAL[field("SURV")]), ".FALSE.");
  EXPECT_EQ(f.FLDTY2[use], -2);
  EXPECT_EQ(f.FLDNRW[use], 4);
  EXPECT_EQ(text(f.LSTSPC[use]), "landuse.lut landuse");
  EXPECT_FALSE(bit(cov, 12));
  EXPECT_EQ(f.FLDNRW[cov], 5);
  EXPECT_EQ(text(f.INIVAL[field("OK")]), "&RUN apply %pid%");
  EXPECT_TRUE(bit(field("CANCEL"), 7));
  EXPECT_EQ(text(f.FLDVAL[field("CANCEL")]), "Quit");
  EXPECT_EQ(text(f.INIVAL[field("SET")]), "R");
  EXPECT_EQ(f.BARHDR, 3);
  EXPECT_EQ(text(f.BHTEXT[2]), "Help");
  EXPECT_EQ(text(f.BITEXT[4]), "About");

  ASSERT_EQ(layout(2), 0) << messages_;
  ASSERT_EQ(f.NFIELD, 22);
  EXPECT_EQ(f.FLDNAM[area + 1].view(), "AREA*");
  EXPECT_EQ(f.FLDWID[area], 5);
  EXPECT_EQ(f.FLDCOL[area + 1], 19);
  EXPECT_EQ(f.FLDWID[area + 1], 24);
  int list = field("USE*");
  EXPECT_EQ(list + 1, field("COV"));  // before the first field below at or right of its column
  EXPECT_EQ(f.FLDROW[list], 6);
  EXPECT_EQ(f.FRMLIN, 10);
  EXPECT_EQ(f.FRMWID, 63);

  std::vector<int32_t> before(kFmRecordWords), after(kFmRecordWords);
  fmToRecord(before.data());
  int32_t id = 0;
  FMSTOR(Chars<128>("entry.menu"), Chars<16>("OWNER"), id);
  FLDCLR(true, 1, 100);
  FMLOAD(id);
  fmToRecord(after.data());
  EXPECT_EQ(before, after);
  EXPECT_EQ(text(f.BITEXT[1]), "Save");
}
