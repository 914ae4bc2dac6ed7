// Form menu files: every fault with its message and physical line, the file closed on every
// road, and the field tables the grammar gives.
#include "zml/fmmenu/fmtestform.h"

#include <functional>

#include "platform/gvbase/i18n.h"

namespace {
// Each piece brings its own leading blank, so places("a", 2) gives " %a1 %a2" and can be set
// straight after other text. The callers use n to land exactly on or one past a limit.
std::string places(const char* prefix, int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::string(" %") + prefix + std::to_string(i);
  return s;
}
// The first label has no caret before it, so carets(3) is "a ^a ^a" and stands for three labels.
// The count holds from n = 1 upward, since carets(0) still returns one "a".
std::string carets(int n) {
  std::string s = "a";
  for (int i = 1; i < n; ++i) s += " ^a";
  return s;
}
// singles(2) gives " c1 c2". The numbering starts at 1 on every call, so two calls in one body
// repeat the same choice texts.
std::string singles(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += " c" + std::to_string(i);
  return s;
}
}  // namespace

TEST_F(FormFileTest, EveryFaultGivesItsMessageAndLine) {
  // The leading blank makes this a layout line. A line that starts with the % itself is taken as a
  // definition, which is why the first case fails with F not yet placed.
  const std::string def = " %f\n";  // line 2 places field F
  struct Case {
    std::string body;
    // A field name is expected in upper case in the messages even when the body writes it in lower
    // case, while a bad value or option word is quoted as typed, as in "Invalid range value ten".
    const char* message;
  } cases[] = {
      {"%f INPUT v 5 INTEGER\n", "Field F has been defined before being referenced (line 2)"},
      {"Label\n% INPUT v 5 INTEGER\n", "Field  has been defined before being referenced (line 3)"},
      {def + "/* a comment line is counted\n%f\n", "Missing field type (line 4)"},
      {def + "%f DISPLAY v 5 VALUE x\n", "Extra characters on DISPLAY field (line 3)"},
      {def + "%f DISPLAY v 5 ICON x\n", "Extra characters on DISPLAY field (line 3)"},
      {def + "%f DISPLAY v 5 SYMBOL t ROWS\n", "Extra characters on DISPLAY field (line 3)"},
      {def + "%f INPUT cover 20 REQUIRED CHARACTER x\n", "Extra characters on INPUT field (line 3)"},
      {def + "%f INPUT v wide INTEGER\n", "Invalid field width (line 3)"},
      {def + "%f INPUT v 5\n", "End of line encountered (line 3)"},
      {def + "%f INPUT v\n", "End of line encountered (line 3)"},
      {def + "%f INPUT v 5 HELP\n", "End of line encountered (line 3)"},
      {def + "%f BUTTON 'Go'\n", "End of line encountered (line 3)"},
      {def + "%f SETBUTTON Go v\n", "End of line encountered (line 3)"},
      {def + "%f SLIDER v 20 INTEGER 0\n", "End of line encountered (line 3)"},
      {def + "%f CHOICE v PAIRS One\n", "End of line encountered (line 3)"},
      {def + "%f INPUT v 5 WHATEVER\n", "Invalid input field type (line 3)"},
      {def + "%f INPUT v 5 *\n", "End of line encountered (line 3)"},  // "*" is an option
      {def + "%f SLIDER v 20 DATE 1 2\n", "Invalid input field type (line 3)"},
      {def + "%f INPUT v 5 SCROLL YES INTEGER\n", "SCROLL is not valid for this input field type (line 3)"},
      {def + "%f INPUT v 5 INTEGER\n%f INPUT v 5 INTEGER\n", "Attempt to redefine a field (line 4)"},
      {def + "%f INPUT v 5 SIZE big CHARACTER\n", "Invalid size (line 3)"},
      {def + "%f GADGET a b\n", "Invalid field type GADGET (line 3)"},
      {"", "Empty menu file"},
      {"\n%FORMOPT NEXTFIELD SAME\n%FORMINIT &type hello\n", "Empty menu file"},
      {def, "Field F has not been defined"},
      {"A % b\n", "Invalid field reference (line 2)"},
      {places("a", 50) + "\n" + places("b", 51) + "\n", "Limit of 100 fields exceeded (line 3)"},
      {def + "%FORMOPT COLOUR red\n", "Invalid FORMOPT option COLOUR (line 3)"},
      {def + "%FORMOPT NEXTFIELD SOON\n", "Invalid NEXTFIELD option SOON (line 3)"},
      {def + "%FORMOPT STARTFIELD f\n", "Invalid STARTFIELD field label f (line 3)"},
      {def + "%FORMOPT STARTFIELD\n", "End of line encountered (line 3)"},
      {def + "%f INPUT v 5 INTEGER\n%FORMOPT NEXTFIELD %f9\n", "NEXTFIELD %F9 has not been defined"},
      {" %f %d\n%f INPUT v 5 INTEGER\n%d DISPLAY w 5\n%FORMOPT NEXTFIELD %d\n", "NEXTFIELD %D has not been defined"},
      {def + "%f INPUT v 5 INTEGER\n%FORMOPT STARTFIELD %g\n", "STARTFIELD %G has not been defined"},
      {" %f\n  %F\n", "Field F referenced a second time (line 3)"},
      {def + "%f INPUT v 5 TYPEIN MAYBE CHARACTER\n", "TYPEIN value must be YES or NO (line 3)"},
      {def + "%f INPUT v 5 SCROLL MAYBE FILE\n", "SCROLL value must be YES or NO (line 3)"},
      {def + "%f INPUT v 5 SCROLL YES ROWS 0 FILE\n", "Invalid number of ROWS: 0 (line 3)"},
      {" %f %g\n%f INPUT v 5 NEXT %h INTEGER\n%g INPUT w 5 INTEGER\n",
       "NEXT field H referenced by field F does not exist"},
      {def + "%f INPUT v 5 NEXT g INTEGER\n", "Invalid NEXT field name (line 3)"},
      {def + "%f INPUT n 5 RANGE 1 10 DATE\n", "DATE fields cannot have range values (line 3)"},
      {def + "%f INPUT n 5 RANGE one 10 INTEGER\n", "Invalid range value one (line 3)"},
      {def + "%f INPUT n 5 RANGE 1 ten REAL\n", "Invalid range value ten (line 3)"},
      {def + "%f INPUT n 5 RANGE 1.5 2 INTEGER\n", "Invalid range value 1.5 (line 3)"},
      {def + "%f SLIDER v 20 STEP tiny REAL 0 1\n", "Invalid step value tiny (line 3)"},
      {def + "%f SLIDER v 20 INTEGER 0 100 EXTRA\n", "Extra characters on SLIDER field (line 3)"},
      {" %f %g\n%f INPUT v 5 RANGE 1 10 INTEGER\n%g INPUT v 5 RANGE 1 5 INTEGER\n",
       "Conflicting range checks exist for variable V"},
      {def + "%f SLIDER v 10 INTEGER 0 100\n", "Slider field F width is too small (line 3)"},
      {def + "%f CHOICE v PAIRS 'One' 1 'Two'\n", "CHOICE field does not have final value (line 3)"},
      {" %f %g\n%f CHOICE v SINGLE" + singles(60) + "\n%g CHOICE w SINGLE" + singles(41) + "\n",
       "Limit of 100 choices exceeded (line 4)"},
      {def + "%f BUTTON ICON nosuch Go &run go\n", "ICON nosuch cannot be found (line 3)"},
      {" %f %g\n%f CHOICE v A a B b\n%g CHOICE v C c D d\n", "There is more than one CHOICE field that sets variable V"},
      {def + "%f CHOICE v 'A' 1 B '1'\n", "Two or more choices in field F set the same value"},
      {def + "%f INPUT v 5 CHARACTER" + places("x", 96) + "\n", "More than 100 tokens on line (line 3)"},
      {" A" + places("x", 100) + "\n", "More than 100 tokens on line (line 2)"},
      {def + "%f DISPLAY v 5 COLOUR\n", "Optional display field argument should be VALUE, ICON, or SYMBOL (line 3)"},
      {def + "%f INPUT cov 20 COVERAGE %cov% -POLY\n", "Field F is based upon the variable (COV) which it sets"},
      {def + "%FORMOPT SETVARIABLES LATER\n", "SETVARIABLES not followed by RETURN or IMMEDIATE (line 3)"},
      {def + "%f DISPLAY v 5 SYMBOL\n", "Missing SYMBOL type (line 3)"},
      {def + "%f CHECKBOX v CANCEL\n", "Invalid CHECKBOX option CANCEL (line 3)"},
      {def + "%f CHECKBOX v KEEP LOUD\n", "Invalid CHECKBOX option LOUD (line 3)"},
      {def + "%f CHECKBOX v INITIAL yes\n", "Invalid CHECKBOX initial value yes (line 3)"},
      {def + "%f DISPLAY v 5 SYMBOL t COLS 3\n", "Invalid keyword after symbol type (line 3)"},
      {def + "%FORMOPT MENU nosuch\n", "FORMOPT MENU: menu does not exist (line 3)"},
  };
  // The cases share one working copy and run one after another, so each read also has to cope with
  // whatever the failed read before it left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(read(c.body), -1);
    // A substring search, so text around the message does not matter. For a case whose expected
    // text has no line number, the check would not notice one being added.
    EXPECT_NE(messages_.find(c.message), std::string::npos) << messages_;
    // QFIRST is 1 only after a successful read, so a form that failed halfway must not look ready
    // for use.
    EXPECT_EQ(fmmenu().QFIRST, 0);
  }
}

// The menu bar of FORMOPT MENU: every fault of the bar file, on the FORMOPT line.
TEST_F(FormFileTest, MenuBarFaultsNameTheFormoptLine) {
  std::string header = " %f\n%f INPUT v 5 INTEGER\n%FORMOPT MENU ";
  std::string bars = "8\n&BEGIN_MENU\n";
  // Blocks H0 to H20 make 21 headers, one more than the limit of 20 that the last case expects to
  // hit.
  for (int i = 0; i < 21; ++i) bars += "&BEGIN_BLOCK \"H" + std::to_string(i) + "\"\n&END_BLOCK\n";
  struct Case {
    const char* file;
    std::string text;
    // A list, because one fault can issue more than one message: the bar with too many headers
    // gives the limit message and then the general read error.
    std::vector<const char*> messages;
  } cases[] = {
      {"old.menu", "1\nFile\n", {"FORMOPT MENU: Invalid pulldown menu (line 4)"}},
      {"bad.menu", "x\n", {"FORMOPT MENU: Invalid pulldown menu (line 4)"}},
      {"none.menu", "8\nfoo\n", {"No &BEGIN_MENU statement"}},
      {"noblock.menu", "8\n&BEGIN_MENU\nfoo\n", {"At least one &BEGIN_BLOCK statement required"}},
      {"noquote.menu", "8\n&BEGIN_MENU\n&BEGIN_BLOCK File\n", {"No quoted string (line 4)"}},
      {"noref.menu", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\" &REF x\n", {"No reference found (line 4)"}},
      {"short.menu", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\"\n", {"Error reading menu file (line 4)"}},
      {"many.menu", bars, {"Maximum limit of 20 menu bar headers reached", "Error reading menu file (line 4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = write(c.file, c.text);
    EXPECT_EQ(read(header + path + "\n"), -1);
    for (const char* m : c.messages) EXPECT_NE(messages_.find(m), std::string::npos) << messages_;
    // Goes through the units 1 to 99 by name, because the test never learns which unit the reader
    // opened for the bar file. A unit left open on an error path would still carry this path.
    for (int u = 1; u <= 99; ++u) EXPECT_NE(gvUnitName(u), path) << "the bar file stays open";
  }
}

// Calls FMREAD directly instead of through the fixture's read, so that the unit can be closed
// between the header check and the reading of the body.
TEST_F(FormFileTest, AReadErrorOfTheFormFileIsReported) {
  std::string path = write("f.menu", "7\n %f\n");
  int32_t unit = 0, st = 0, result = 0;
  MNOPEN(Chars<128>(path), unit, st);
  MNVLID(unit, Chars<128>(path), 7, result);
  MNCLOS(unit);  // reading an unit that is no longer open fails
  MessageCapture capture;
  FMREAD(unit, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(capture.has("Error reading menu file (line 2)")) << capture.text();
}

// Columns come from the layout text, not from the field widths. In the first line "Name:" fills 1
// to 5, %f1 starts at 6, %f2 at 12 and "Units" at 16, although F1 is 20 wide. The caret splits a
// label without using a column: "Start " is 1 to 6 and "Stop" begins at 7. Definitions may stand
// between layout lines, since F3 still lands on row 4.
TEST_F(FormFileTest, LayoutRowsPlacesAndLabels) {
  ASSERT_EQ(read("Name:%f1   %f2 Units\n"
                 "\n"
                 "Start ^Stop\n"
                 "%f1 INPUT cover 20 REQUIRED CHARACTER\n"
                 "  %f3\n"
                 "%f2 DISPLAY d 4\n"
                 "%f3 INPUT n 5 RANGE 10 1 INTEGER\n"),
            0)
      << messages_;
  const FmMenu& f = fmmenu();
  // One row per slot in layout order. Labels have no name and carry their text as value, while the
  // named fields have an empty value straight after reading.
  struct Expect {
    const char* name;
    int32_t kind, row, col, width;
    const char* value;
  } expect[] = {
      {"", kFldLabel, 1, 1, 5, "Name:"},    {"F1", kFldInput, 1, 6, 20, ""},    {"F2", kFldDisplay, 1, 12, 4, ""},
      {"", kFldLabel, 1, 16, 5, "Units"},   {"", kFldLabel, 3, 1, 6, "Start "}, {"", kFldLabel, 3, 7, 4, "Stop"},
      {"F3", kFldInput, 4, 3, 5, ""},
  };
  // Stops the test when the count differs, because the loop below compares exactly seven rows.
  ASSERT_EQ(f.NFIELD, 7);
  for (int i = 1; i <= 7; ++i) {
    const Expect& e = expect[i - 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(f.FLDNAM[i].view(), e.name);
    EXPECT_EQ(f.FLDTYP[i], e.kind);
    EXPECT_EQ(f.FLDROW[i], e.row);
    EXPECT_EQ(f.FLDCOL[i], e.col);
    EXPECT_EQ(f.FLDWID[i], e.width);
    EXPECT_EQ(text(f.FLDVAL[i]), e.value);
  }
  EXPECT_EQ(f.FRMLIN, 4);  // the blank line is a row, definitions are not
  EXPECT_EQ(f.FLDTY2[2], kTyCharacter);
  EXPECT_TRUE(bit(2, 1));
  EXPECT_TRUE(bit(2, 12));
  EXPECT_EQ(f.FLDVAR[2].view(), "COVER");
  // The definition says RANGE 10 1. The reader puts the bounds in order, so the low bound is 1 and
  // the high bound 10.
  EXPECT_EQ(f.FLDLOW[7], 1);
  EXPECT_EQ(f.FLDHIH[7], 10);
  EXPECT_TRUE(bit(7, 11));
  EXPECT_EQ(f.HASFLD, 1);
  EXPECT_EQ(f.QFIRST, 1);
  // Without a STARTFIELD option the form starts at the first field that takes input, here slot 2,
  // because slot 1 is a label.
  EXPECT_EQ(f.STRFLD, 2);
  // -1 stands for a form without a NEXTFIELD option. NEXTFIELD SAME gives 0 instead, and a cleared
  // form holds -99.
  EXPECT_EQ(f.NXTFLD, -1);
}

// One definition of each kind, with its less common options, checked against the table columns it
// fills. The eight places stand on one layout line, and the slots are then looked up by name so
// that the checks do not depend on their numbers.
TEST_F(FormFileTest, FieldDefinitionsByKind) {
  // The icon has to exist when the form is read, since an unknown icon is a fault, so it is
  // written first and its path put into the definition.
  std::string icon = write("go.icon", "icon\n");
  ASSERT_EQ(read(" %l %b %s %k %c %d %y %x\n"
                 "%l INPUT cov 20 SCROLL YES COVERAGE -POLY\n"
                 "%b BUTTON 'Apply now' &RUN apply\n"
                 "%s SETBUTTON HELP 'Pick it' ICON " + icon + " Go mode fast lane\n"
                 "%k SLIDER v 13 STEP 0.25 REAL 1.5 0\n"
                 "%c CHECKBOX flag INITIAL .true. RETURN 'done now'\n"
                 "%d DISPLAY sym 10 SYMBOL markers ROWS 3\n"
                 "%y INPUT pick 10 *ITEM %tab% -var other\n"
                 "%x INPUT w 5 SIZE 50 ITEM t\n"),
            0)
      << messages_;
  const FmMenu& f = fmmenu();
  int l = field("L"), b = field("B"), s = field("S"), k = field("K"), c = field("C"), d = field("D"), y = field("Y"),
      x = field("X");
  // A coverage list: 5 rows, no typing, never built.
  EXPECT_EQ(f.FLDTY2[l], -4);
  // The arguments after the list type are kept as written, case included.
  EXPECT_EQ(text(f.LSTSPC[l]), "-POLY");
  EXPECT_EQ(f.FLDNRW[l], 5);
  EXPECT_FALSE(bit(l, 12));
  EXPECT_TRUE(bit(l, 13));
  EXPECT_FALSE(bit(l, 15));
  EXPECT_EQ(text(f.LSTLIN[l]), " ");
  // clearSlot starts a slot with a size of 1024. A list field read without SIZE ends with 121,
  // while the last field, which says SIZE 50, keeps 50.
  EXPECT_EQ(f.FLDSIZ[l], 121);
  // A button: its label unquoted, its action the rest of the line.
  EXPECT_EQ(f.FLDWID[b], 9);
  EXPECT_EQ(text(f.FLDVAL[b]), "Apply now");
  EXPECT_EQ(text(f.INIVAL[b]), "&RUN apply");
  // A set button with a help text and an icon found along the icon path.
  EXPECT_TRUE(bit(s, 4));
  EXPECT_EQ(text(f.HLPTXT[s]), "Pick it");
  EXPECT_EQ(text(f.ICONAM[s]), icon);
  EXPECT_EQ(text(f.FLDVAL[s]), "Go");
  // Variable names are stored in upper case, whereas the value in the next check keeps its case
  // and takes in both remaining words.
  EXPECT_EQ(f.FLDVAR[s].view(), "MODE");
  EXPECT_EQ(text(f.INIVAL[s]), "fast lane");
  // A slider: bounds swapped, the step's decimals, the low bound as its first value.
  EXPECT_EQ(f.FLDTY2[k], kTyReal);
  // The bounds are written 1.5 and then 0, and are stored in ascending order.
  EXPECT_EQ(f.FLDLOW[k], 0);
  EXPECT_EQ(f.FLDHIH[k], 1.5);
  EXPECT_EQ(f.FLDSTP[k], 0.25);
  // A slider has no choices, so CHCCNT holds the decimals of its step instead: 0.25 gives 2. Code
  // that counts choices must look at the field type first.
  EXPECT_EQ(f.CHCCNT[k], 2);
  EXPECT_TRUE(bit(k, 11));
  EXPECT_TRUE(bit(k, 12));
  EXPECT_TRUE(bit(k, 18));
  EXPECT_FALSE(text(f.FLDVAL[k]).empty());
  // Only the first character is checked, so the test does not fix how many decimals the starting
  // value shows.
  EXPECT_EQ(text(f.FLDVAL[k])[0], '0');
  // A check box.
  EXPECT_EQ(f.FLDWID[c], 3);
  // The initial value is stored in upper case although the file has .true. in lower case; the
  // return text below keeps its case.
  EXPECT_EQ(text(f.INIVAL[c]), ".TRUE.");
  EXPECT_EQ(text(f.RETTXT[c]), "done now");
  EXPECT_TRUE(bit(c, 2));
  EXPECT_TRUE(bit(c, 5));
  // A symbol display.
  EXPECT_EQ(f.FLDTY2[d], 2);
  EXPECT_EQ(text(f.LSTSPC[d]), "markers");
  EXPECT_EQ(f.FLDNRW[d], 3);
  EXPECT_TRUE(bit(d, 16));
  // A list whose type carries "*", with a second variable among its arguments.
  EXPECT_EQ(f.FLDTY2[y], -2);
  EXPECT_TRUE(bit(y, 8));
  EXPECT_EQ(text(f.LSTSPC[y]), "%tab% -var other");
  EXPECT_EQ(f.FLDVR2[y].view(), "OTHER");
  EXPECT_TRUE(bit(y, 12));
  EXPECT_EQ(f.FLDNRW[y], 1);
  EXPECT_EQ(f.FLDSIZ[y], 121);
  EXPECT_EQ(f.FLDSIZ[x], 50);
}

// The passing side of the slider width check. The same slider with width 10 is in the fault table
// as too small. An integer slider shows its low bound without decimals.
TEST_F(FormFileTest, SliderWidthThirteenPasses) {
  EXPECT_EQ(read(" %s\n%s SLIDER v 13 INTEGER 0 100\n"), 0) << messages_;
  EXPECT_EQ(text(fmmenu().FLDVAL[1]), "0");
}

// Choices of all fields share one table, and a range belongs to the variable rather than to the
// field that states it.
TEST_F(FormFileTest, SharedChoiceSlotsAndSharedRanges) {
  ASSERT_EQ(read(" %a %b %c %d\n"
                 "%a CHOICE u SINGLE x y\n"
                 "%b CHOICE w KEEP 'One' 1 'Two' 2 Three 3\n"
                 "%c INPUT v 5 RANGE 1 10 INTEGER\n"
                 "%d INPUT v 5 INTEGER\n"),
            0)
      << messages_;
  const FmMenu& f = fmmenu();
  // CHCFST is the slot before the field's first choice. Field A uses slots 1 and 2, so field B has
  // CHCFST 2 and CHCCNT 3, and its choices are slots 3 to 5.
  EXPECT_EQ(f.CHCFST[2], 2);
  EXPECT_EQ(f.CHCCNT[2], 3);
  EXPECT_EQ(f.CHCUSD, 5);
  // The labels One, Two and Three with one column between neighbours: 3 + 1 + 3 + 1 + 5 = 13.
  EXPECT_EQ(f.FLDWID[2], 3 + 1 + 3 + 1 + 5);
  EXPECT_EQ(text(f.CHCLAB[3]), "One");
  EXPECT_EQ(text(f.CHCVAL[5]), "3");
  EXPECT_EQ(text(f.CHCVAL[1]), "x");  // a single choice is its own value
  // Field D has no RANGE of its own. It sets the same variable V as field C and so takes over the
  // bounds 1 and 10 and the range option.
  EXPECT_EQ(f.FLDLOW[4], 1);
  EXPECT_EQ(f.FLDHIH[4], 10);
  EXPECT_TRUE(bit(4, 11));
}

// Options may be spread over several FORMOPT lines or share one, and they refer to fields already
// placed and defined above them.
TEST_F(FormFileTest, FormOptionsAndTheMenuBar) {
  std::string bar = write("bar.menu",
                          "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\"\n&MENUITEM \"Open\" &r open\n&END_BLOCK\n&END_MENU\n");
  ASSERT_EQ(read(" %d %f1 %f2\n"
                 "%d DISPLAY x 5\n"
                 "%f1 INPUT v 5 INTEGER\n"
                 "%f2 INPUT w 5 INTEGER\n"
                 "%FORMOPT STARTFIELD %f2 NEXTFIELD SAME\n"
                 "%FORMOPT MESSAGEVARIABLE note SETVARIABLES IMMEDIATE MENU " + bar + "\n"
                 "%FORMINIT &type  started now\n"),
            0)
      << messages_;
  const FmMenu& f = fmmenu();
  // The places are numbered in layout order, D 1, F1 2 and F2 3, so STARTFIELD %f2 gives slot 3
  // instead of the default slot 2.
  EXPECT_EQ(f.STRFLD, 3);
  EXPECT_EQ(f.NXTFLD, 0);
  EXPECT_EQ(f.MSGVAR.view(), "NOTE");
  EXPECT_EQ(f.QIMMED, 1);
  // Both blanks after &type survive, so the text is the rest of the line as written and not its
  // tokens joined again. Its case is kept too.
  EXPECT_EQ(text(f.FRMINI), "&type  started now");
  EXPECT_EQ(f.HASBAR, 1);
  EXPECT_EQ(f.BARHDR, 2);  // the header and the end mark
  EXPECT_EQ(text(f.BHTEXT[1]), "File");
  EXPECT_EQ(text(f.BIACT[1]), "&R open");  // the bar parser's keyword case
}

TEST_F(FormFileTest, TheWorkedExample) {
  ASSERT_EQ(read("Name %n\n%n INPUT v 10 CHARACTER\n"), 0) << messages_;
  const FmMenu& f = fmmenu();
  ASSERT_EQ(f.NFIELD, 2);
  EXPECT_EQ(f.FLDTYP[1], kFldLabel);
  EXPECT_EQ(text(f.FLDVAL[1]), "Name");
  EXPECT_EQ(f.FLDROW[1], 1);
  EXPECT_EQ(f.FLDCOL[1], 1);
  EXPECT_EQ(f.FLDWID[1], 4);
  EXPECT_EQ(f.FLDNAM[2].view(), "N");
  EXPECT_EQ(f.FLDROW[2], 1);
  // "Name" covers columns 1 to 4 and column 5 is the blank, so the place starts at 6.
  EXPECT_EQ(f.FLDCOL[2], 6);
  EXPECT_EQ(f.FLDWID[2], 10);
  EXPECT_EQ(f.FRMLIN, 1);
  EXPECT_EQ(f.STRFLD, 2);
  EXPECT_EQ(f.NXTFLD, -1);
  // Text after a definition goes on with the layout. "More" becomes row 2, because the definition
  // between the two lines takes no row.
  ASSERT_EQ(read("Name %n\n%n INPUT v 10 CHARACTER\nMore\n"), 0);
  EXPECT_EQ(fmmenu().FRMLIN, 2);
}

// Each caret piece needs a slot of its own, so the limit has to be checked per piece and not once
// per line.
TEST_F(FormFileTest, SplitLabelsAtTheFieldLimit) {
  // 98 labels, then pieces that fill slots 99 and 100: a full form.
  EXPECT_EQ(read(carets(98) + "\nb ^c\n"), 0) << messages_;
  EXPECT_EQ(fmmenu().NFIELD, 100);
  EXPECT_EQ(text(fmmenu().FLDVAL[100]), "c");
  // One piece more has no slot.
  EXPECT_EQ(read(carets(98) + "\nb ^c ^d\n"), -1);
  EXPECT_NE(messages_.find("Limit of 100 fields exceeded (line 3)"), std::string::npos) << messages_;
}

TEST_F(FormFileTest, ALabelThatTranslatesToNothingTakesNoSlot) {
  gvSetI18nSubstitute([](std::string& s) {
    // Matches the start of the text only, because the piece before a caret keeps its trailing
    // blank and arrives as "gone ", while the label alone on its line is "gone".
    if (s.rfind("gone", 0) == 0) s.clear();
    if (s == "long") s = std::string(140, 'x');
  });
  ASSERT_EQ(read("gone ^kept\ngone\nlong\n"), 0) << messages_;
  const FmMenu& f = fmmenu();
  // Both "gone" labels vanish, so "kept" is slot 1 and the long label slot 2.
  ASSERT_EQ(f.NFIELD, 2);
  EXPECT_EQ(text(f.FLDVAL[1]), "kept");
  // The column comes from the text in the file. "gone " covers 1 to 5 there, so "kept" stays at 6
  // although nothing is shown before it.
  EXPECT_EQ(f.FLDCOL[1], 6);
  // The width is cut at 128 while the stored text keeps all 140 characters, so the two may differ
  // for a long translation.
  EXPECT_EQ(f.FLDWID[2], 128);
  EXPECT_EQ(text(f.FLDVAL[2]).size(), 140u);
  // The substitute is not part of the form, so it is taken out here rather than left to act on
  // labels read later.
  gvSetI18nSubstitute(nullptr);
}

TEST_F(FormFileTest, AStoredFormLoadsBackEqual) {
  std::string bar = write("bar.menu", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\"\n&MENUITEM \"Open\"\n&END_BLOCK\n&END_MENU\n");
  ASSERT_EQ(read("Title ^here\n %a %b %c\n%a INPUT v 5 HELP 'some help' RANGE 1 9 INTEGER\n"
                 "%b CHOICE w A 1 B 2\n%c SLIDER s 30 REAL 0 2\n%FORMINIT &type hi\n%FORMOPT MENU " + bar + "\n"),
            0)
      << messages_;
  // Both vectors start as zeros, so the words that the record walk skips are equal in both and
  // cannot upset the comparison.
  std::vector<int32_t> before(kFmRecordWords), after(kFmRecordWords);
  fmToRecord(before.data());
  int32_t id = 0;
  FMSTOR(Chars<128>("form.menu"), Chars<16>("OWNER"), id);
  // Clears the slots, the counts and the bar, so the comparison cannot pass merely because the old
  // values stayed in the working copy. It drops the string handles without releasing them.
  FLDCLR(true, 1, 100);
  FMLOAD(id);
  fmToRecord(after.data());
  // The words include the handle numbers, so a load must bring back the same handles. The checks
  // below then follow some of them to show that their texts are still there.
  EXPECT_EQ(before, after);
  const FmMenu& f = fmmenu();
  EXPECT_EQ(text(f.HLPTXT[field("A")]), "some help");
  EXPECT_EQ(text(f.CHCLAB[2]), "B");
  EXPECT_EQ(text(f.FRMINI), "&type hi");
  EXPECT_EQ(text(f.BHTEXT[1]), "File");
}
