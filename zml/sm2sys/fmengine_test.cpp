// The form engine through the windowed layer's wait: a form file is read, opened as a dialog,
// picked in by a window event script, and the line of the completing pick and the variables
// written are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/statline.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvfeat/tabletest.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/funsys/choices.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/fmengine.h"
#include "zml/sm2sys/fmintern.h"
#include "zml/sm2sys/sm2frm.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/menulayer.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/runctl.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"

namespace {
class FormEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
    MESINI();
    ZMLINI();
    SMGINI();
    int32_t st = 0;
    SMGDEV(Field::of("9999"), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override { widgetsTestEnd(); }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = dir_.file(name);
    std::ofstream(p) << text;
    return p;
  }
  // Reads the form (the body after its header line) and opens it under the title "Form".
  int32_t open(const std::string& body) {
    std::string p = write("f.menu", "7\n" + body);
    const int32_t position[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0};
    SMGMNA(position, size, Field::of("Form"));
    int32_t id = 0, zero = 0, st = 0, type = 7;
    SMGMNI(id, Chars<128>(p), Field::of("MAIN"), type, zero, zero, st);
    EXPECT_EQ(st, 0);
    return id;
  }
  struct Wait {
    int32_t status;
    std::string line;
  };
  // One wait of the layer on the form; a script that runs out gives status 1234.
  Wait wait(int32_t id, const std::string& script) {
    winSetScriptText(script);
    Wait w{1234, ""};
    Chars<1024> line;
    int32_t length = 0, picked = 0;
    try {
      SM2MNG(1, &id, picked, line, length, w.status);
    } catch (const InputEnded& e) {
      w.status = 1234;
      w.line = e.message;
      return w;
    }
    w.line = std::string(line.data(), static_cast<std::size_t>(length));
    return w;
  }
  static std::string var(const char* name) {
    Chars<1024> v;
    int32_t length = 0, found = 0;
    symget(Field::of(name), v.span(), length, found);
    return found ? std::string(v.data(), static_cast<std::size_t>(length)) : "<undefined>";
  }
  // The text of the form's message line.
  static std::string message(int32_t id) {
    StatusLine* line = nullptr;
    if (statusLineFind(id, line) != 1 || !line) return "<no message line>";
    char t[256] = {};
    GetWindowText(line->window, t, sizeof t);
    return t;
  }
  TempDir dir_;
};

// Field 1 a label, 2 the INPUT on V, 3 a second INPUT on W, 4 the button.
const char* const kTwoInputs = "Name %v %w\n %b\n%v INPUT v 20 CHARACTER\n%w INPUT w 20 CHARACTER\n"
                               "%b BUTTON Go &TYPE go\n";

TEST_F(FormEngine, PicksCompleteTheFormByItsRules) {
  struct Case {
    const char* name;
    std::string form;
    const char* script;
    int32_t status;
    const char* line;
    const char* v;  // V afterwards
  };
  const Case cases[] = {
      {"typed then button", kTwoInputs, "text Form#2 \"abc\"\nclick left Form#4\n", 0, "&TYPE go", "abc"},
      // Enter in a field of a plain form moves on: the wait goes on until the button.
      {"enter moves on", kTwoInputs, "text Form#2 \"x\"\nkey Form#2 RETURN\nclick left Form#4\n", 0, "&TYPE go", "x"},
      // An IMMEDIATE form completes on the first value taken: the value is written and, with no
      // line to answer (a typed value never runs), the form is begun again and waits.
      {"immediate", std::string(kTwoInputs) + "%FORMOPT SETVARIABLES IMMEDIATE\n", "text Form#2 \"now\"\nkey Form#2 RETURN\n",
       1234, "", "now"},
      {"immediate code", std::string(kTwoInputs) + "%FORMOPT SETVARIABLES IMMEDIATE\n",
       "text Form#2 \"a;&TYPE x\"\nkey Form#2 RETURN\n", 1234, "", "a;&TYPE x"},
      // Typed input completed by a set button's pick writes its value and the form waits on.
      {"typed then set button", "Name %v\n %s\n%v INPUT v 20 CHARACTER\n%s SETBUTTON Set w preset\n",
       "text Form#2 \"typed\"\nclick left Form#3\n", 1234, "", "typed"},
      // A CANCEL button answers its line and writes no variable, also over typed input.
      {"cancel", "Name %v\n %c\n%v INPUT v 20 CHARACTER\n%c BUTTON CANCEL Stop &TYPE stop\n",
       "text Form#2 \"typed\"\nclick left Form#3\n", 0, "&TYPE stop", "<undefined>"},
      // A RETURN field answers its RETURN text.
      {"return", "Name %v\n%v INPUT v 20 RETURN '&TYPE returned' CHARACTER\n", "text Form#2 \"r\"\nkey Form#2 RETURN\n", 0,
       "&TYPE returned", "r"},
      // A required field keeps a button's pick waiting.
      {"required", "Name %v\n %b\n%v INPUT v 20 REQUIRED CHARACTER\n%b BUTTON Go &TYPE go\n", "click left Form#3\n", 1234,
       "", "<undefined>"},
      // Rejected input keeps the form waiting.
      {"rejected", "Count %n\n %b\n%n INPUT v 5 INTEGER\n%b BUTTON Go &TYPE go\n",
       "text Form#2 \"abc\"\nkey Form#2 RETURN\n", 1234, "", "<undefined>"},
      // Enter without a change gives nothing new: the form waits.
      {"unchanged", kTwoInputs, "key Form#2 RETURN\n", 1234, "", "<undefined>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    int32_t id = open(c.form);
    Wait w = wait(id, c.script);
    EXPECT_EQ(w.status, c.status) << w.line;
    if (c.status == 0) {
      EXPECT_EQ(w.line, c.line);
    }
    EXPECT_EQ(var("V"), c.v);
    if (std::string(c.name) == "required") {
      EXPECT_EQ(message(id), "This field must be filled in first");
    }
    if (std::string(c.name) == "rejected") {
      EXPECT_EQ(message(id), "Integer field");
    }
    TearDown();
  }
}

// A RETURN field without KEEP resets the fields at the next begin (an INITIAL field shows its
// initial value again); KEEP keeps them.
TEST_F(FormEngine, ReturnWithoutKeepResetsTheFieldsAtTheNextBegin) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "no keep");
    SetUp();
    int32_t id = open(std::string("Name %v %r\n%v INPUT v 20 INITIAL start CHARACTER\n%r INPUT r 20 RETURN done ") +
                      (keep ? "KEEP " : "") + "CHARACTER\n");
    Wait w = wait(id, "text Form#2 \"first\"\nkey Form#2 RETURN\ntext Form#3 \"x\"\nkey Form#3 RETURN\n");
    ASSERT_EQ(w.status, 0) << w.line;
    EXPECT_EQ(w.line, "done");
    EXPECT_EQ(var("V"), "startfirst");  // typed after the initial text
    Chars<8> line;
    int32_t length = -5;
    FM2BEGIN(id, 0, line, length);
    EXPECT_EQ(fmmenu().FLDVAL[2] > 0 ? strtext(fmmenu().FLDVAL[2]) : "", keep ? "startfirst" : "start");
    EXPECT_EQ(length, -5) << "a later begin returns no line";
    TearDown();
  }
}

// %FORMINIT is answered, with the values written, on the first begin only.
TEST_F(FormEngine, FormInitIsReturnedOnTheFirstBeginOnly) {
  int32_t id = open("Name %v\n%v INPUT v 20 INITIAL start CHARACTER\n%FORMINIT &TYPE init\n");
  Wait first = wait(id, "");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.line, "&TYPE init");
  EXPECT_EQ(var("V"), "start");
  Wait second = wait(id, "");
  EXPECT_EQ(second.status, 1234) << "the second wait begins without an init line: " << second.line;
}

// A bar item of the form's own menu answers its action without touching the fields.
TEST_F(FormEngine, ABarItemAnswersItsActionAlone) {
  write("bar.menu", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"Do\"\n&MENUITEM \"Run\" &TYPE ran\n&END_BLOCK\n&END_MENU\n");
  int32_t id = open("Name %v\n%v INPUT v 20 CHARACTER\n%FORMOPT MENU " + dir_.file("bar.menu") + "\n");
  Wait w = wait(id, "text Form#2 \"typed\"\nmenu Form Do Run\n");
  EXPECT_EQ(w.status, 0) << w.line;
  EXPECT_EQ(w.line, "&TYPE ran");
  EXPECT_EQ(var("V"), "<undefined>");
}

// A form without a field that takes typed input starts at field 1.
TEST_F(FormEngine, AFormOfDisplaysStartsAtFieldOne) {
  open("Shown %d %e\n%d DISPLAY d 5\n%e DISPLAY e 5\n");
  int32_t r = -1;
  FL2NXT(0, 0, r);
  EXPECT_EQ(r, 1);
  FL2NXT(2, 1, r);
  EXPECT_EQ(r, 1);
}
}  // namespace

namespace {
int field(const char* name) {
  const FmMenu& f = fmmenu();
  for (int i = 1; i <= f.NFIELD; ++i)
    if (f.FLDNAM[i].view() == name) return i;
  return 0;
}

// Values checked and rewritten by the field's kind and value type.
TEST_F(FormEngine, ValuesAreValidatedByTheirType) {
  open("Fields %l %i %s %r %d %y %c\n"
       "%l INPUT l 21 LOGICAL\n%i INPUT i 5 INTEGER\n%s INPUT s 5 * INTEGER\n"
       "%r INPUT r 5 RANGE 0 10 REAL\n%d INPUT d 10 DATE\n%y INPUT y 10 DATALAYER two words\n"
       "%c CHECKBOX c\n");
  struct Case {
    const char* field;
    const char* value;
    int32_t status;
    const char* rewritten;
  };
  const Case cases[] = {
      {"L", "y", 0, ".TRUE."},          {"L", "o", 0, ".TRUE."},         {"L", ".", 0, ".TRUE."},
      {"L", "ok", 0, ".TRUE."},         {"L", "OKA", 0, ".TRUE."},       {"L", "n", 0, ".FALSE."},
      {"L", "q", 0, ".FALSE."},         {"L", "YESx", -1, "YESx"},       {"L", "yyyyyyyyyyyyyyyyyyyyy", -1, nullptr},
      {"I", " ", 0, " "},               {"I", "12", 0, "12"},            {"I", "1.5", -1, "1.5"},
      {"S", "*", 0, "*"},               {"I", "*", -1, "*"},             {"R", "10", 0, "10"},
      {"R", "10.5", -3, "10.5"},        {"R", "x", -1, "x"},             {"R", "0", 0, "0"},
      {"D", "1/2/26", 0, "01/02/2026"}, {"D", "13/45/26", -1, "13/45/26"}, {"Y", "anything", -1, "anything"},
      {"C", "YES", -1, "YES"},          {"C", ".true.", 0, ".TRUE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    std::string v = c.value;
    int32_t selected = -7;
    EXPECT_EQ(FLDVLD(field(c.field), v, selected), c.status);
    if (c.rewritten) {
      EXPECT_EQ(v, c.rewritten);
    }
    EXPECT_EQ(selected, -7);
  }
}

// A slider value is put on its STEP grid within its range.
TEST_F(FormEngine, SliderValuesSnapToTheirStep) {
  open("Slide %k\n%k SLIDER k 20 STEP 2.5 REAL 0 10\n");
  const int k = field("K");
  struct Case {
    double in;
    const char* out;
  };
  for (const Case& c : {Case{3.7, "2.5"}, Case{4.0, "5.0"}, Case{11, "10.0"}, Case{0, "0.0"}, Case{-1, "0.0"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FLDSNP(k, c.in), c.out);
  }
}

// A value typed into the type-in box of a slider with a STEP reaches the variable on the grid,
// as the box shows it.
TEST_F(FormEngine, ATypedSliderValueIsKeptOnTheGrid) {
  const int32_t id = open("Slide %k\n %b\n%k SLIDER k 20 STEP 0.5 REAL 0 10\n%b BUTTON Go &TYPE go\n");
  Wait w = wait(id, "key Form#2 BACK\nkey Form#2 BACK\nkey Form#2 BACK\ntext Form#2 \"3.7\"\nkey Form#2 TAB\n"
                    "click left Form#4\n");
  EXPECT_EQ(w.status, 0) << w.line;
  EXPECT_EQ(w.line, "&TYPE go");
  EXPECT_EQ(var("K"), "3.5");
}

// Field input: a check box holding "YES" becomes ".FALSE." when clicked; help on an INTEGER
// without a HELP text shows its default text.
TEST_F(FormEngine, FieldInputAndHelp) {
  int32_t id = open("Pick %c %n\n%c CHECKBOX flag\n%n INPUT n 5 INTEGER\n");
  ASSERT_GT(id, 0);
  const int c = field("C");
  FMLOAD(id);
  if (fmmenu().FLDVAL[c] <= 0) strnew(fmmenu().FLDVAL[c]);
  strput(fmmenu().FLDVAL[c], Field::of("YES"));
  int32_t st = -5;
  FL2GET(c, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(strtext(fmmenu().FLDVAL[c]), ".FALSE.");
  TearDown();
  SetUp();
  id = open("Pick %n\n%n INPUT n 5 INTEGER\n");
  wait(id, "click right Form#2\n");
  EXPECT_EQ(message(id), "Integer field");
}

}  // namespace

namespace {
// The question forms' fields: the buttons centred under the question, the start field, and
// the input width of a response.
TEST_F(FormEngine, QuestionFormsAreLaidOutUnderTheirText) {
  const FmMenu& f = fmmenu();
  int32_t id = 0, dlen = 0;
  FMQRY(Field::of("Delete?"), 7, Field::of(""), dlen, id);
  FMLOAD(id);
  EXPECT_EQ(f.NFIELD, 3);
  EXPECT_EQ(f.FRMWID, 32);
  EXPECT_EQ(f.FLDCOL[2], 12);
  EXPECT_EQ(f.FLDCOL[3], 17);
  EXPECT_EQ(f.STRFLD, 3);
  EXPECT_EQ(strtext(f.INIVAL[3]), ".FALSE.");
  dlen = 5;
  FMQRY(Field::of("Delete?"), 7, Field::of("maybe"), dlen, id);
  FMLOAD(id);
  EXPECT_EQ(f.NFIELD, 4);
  EXPECT_EQ(f.STRFLD, 4);
  EXPECT_EQ(f.FLDCOL[4], f.FLDCOL[2] + 9);
  EXPECT_EQ(strtext(f.INIVAL[4]), "maybe");
  dlen = 6;
  FMQRY(Field::of("Delete?"), 7, Field::of(".true."), dlen, id);
  EXPECT_EQ(dlen, 0);
  EXPECT_EQ(fmmenu().STRFLD, 2);

  const std::string prompt(100, 'p');
  FMRSP(Field::of(prompt), 100, Field::of("x"), 1, 1, id);
  FMLOAD(id);
  EXPECT_EQ(f.NFIELD, 3);
  EXPECT_EQ(f.FLDWID[2], 78);
  EXPECT_EQ(strtext(f.FLDVAL[1]).size(), 78u);
  EXPECT_FALSE(FLDQFL(10, f.OPTION[2]));
  FMRSP(Field::of("Secret"), 6, Field::of(""), 0, 0, id);
  FMLOAD(id);
  EXPECT_TRUE(FLDQFL(10, f.OPTION[2])) << "typed without echo";
  FMRSP(Field::of("Wait"), 4, Field::of("*NOINPUT*"), 9, 1, id);
  FMLOAD(id);
  EXPECT_EQ(f.NFIELD, 2);
  EXPECT_EQ(f.FLDTYP[2], kFldButton);
  EXPECT_EQ(strtext(f.FLDVAL[2]), "OK");
}
}  // namespace

namespace {
// %variable% references of a list specification: a field's value, else the ZML variable; the
// statuses and messages of a reference that cannot be substituted.
TEST_F(FormEngine, ListSpecificationsTakeFieldValuesAndVariables) {
  // 2 the input on COVER, 4 an ITEM list, 6 a CHOICE list.
  open("Cover %c\nKind %k\nPick %p\n%c INPUT cover 20 CHARACTER\n%k INPUT kind 20 ITEM %COVER% POLY\n"
       "%p INPUT pk 20 CHOICE %COVER%\n");
  symset(Field::of("HOME2"), Field::of("/w"));
  symset(Field::of("BIG"), Field::of(std::string(600, 'b')));
  struct Case {
    const char* cover;  // the value of field 2
    int32_t field;
    const char* spec;
    int32_t status;
    const char* result;   // when the status is 0
    const char* message;  // the message issued, "" none
  };
  const Case cases[] = {
      {"", 4, "%COVER% POLY", 2, "", ""},  // fill in the cover first, silently
      {"", 6, "%COVER%", 0, "", ""},       // a CHOICE list substitutes the blank
      {"", 4, "%nosuch%", -4, "", "Variable NOSUCH undefined"},
      {"", 4, "%A B%", -2, "", "Blanks between variable delimiters"},
      {"", 4, "x %COVER", -3, "", "Unmatched variable delimiter"},
      {"roads", 4, "%cover% POLY", 0, "roads POLY", ""},
      {"roads", 4, "%home2%/%COVER%.x", 0, "/w/roads.x", ""},
      {"50%", 4, "%COVER%x%HOME2%", 0, "50%x/w", ""},  // an inserted value is not searched again
      {"roads", 4, "%BIG%%BIG%", -1, "", "Variable BIG value too large"},
      {"roads", 4, "no references", 0, "no references", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    fme::setValue(2, c.cover);
    std::vector<std::string> lines;
    LineSink previous = gvSetLineSink([&](Severity, const std::string& l) { lines.push_back(l); });
    std::string result;
    int32_t status = FLDSUB(c.field, c.spec, result);
    gvSetLineSink(previous);
    EXPECT_EQ(status, c.status);
    if (status == 0) {
      EXPECT_EQ(fme::trimmed(result), c.result);
    }
    std::string shown;
    for (const std::string& l : lines) shown += l;
    EXPECT_EQ(shown, c.message);
  }
}

// The starting values of a reset: a REQUIRED field is not filled, an optional one is even when
// empty; a CHOICE keeps its value only when filled, else shows its first choice, and a REQUIRED
// CHOICE therefore shows its first choice again at the next reset; a SETBUTTON counts as
// pressed only with INITIAL; an INITIAL value reaches every field of its variable, a value its
// field refuses becomes blank.
TEST_F(FormEngine, ResetRulesOfRequiredFieldsChoicesAndSetButtons) {
  // 2 required, 3 optional, 4 the choice, 5 the set button, 7 the INITIAL input and 8 its
  // display, 10 an INTEGER input whose initial value is no number.
  open("A %r %o\n %c %s\nInit %i %d\nN %n\n%r INPUT a 10 REQUIRED CHARACTER\n%o INPUT b 10 CHARACTER\n"
       "%c CHOICE cv SINGLE x y z\n%s SETBUTTON Set sv on\n%i INPUT iv 10 INITIAL start CHARACTER\n"
       "%d DISPLAY iv 10\n%n INPUT nv 5 INITIAL abc INTEGER\n");
  FmMenu& f = fmmenu();
  FLDINI(true);
  EXPECT_EQ(f.FILLED[2], 0);
  EXPECT_EQ(f.FILLED[3], 1);
  EXPECT_EQ(fme::value(4), "x");
  EXPECT_EQ(f.FILLED[4], 1);
  EXPECT_EQ(f.FILLED[5], 0);
  EXPECT_EQ(fme::value(7), "start");
  EXPECT_EQ(fme::value(8), "start");
  EXPECT_EQ(fme::trimmed(fme::value(10)), "");
  // A filled CHOICE keeps its value over a reset; one not filled shows its first choice.
  fme::setValue(4, "y");
  FLDINI(true);
  EXPECT_EQ(fme::value(4), "y");
  f.FILLED[4] = 0;
  FLDINI(true);
  EXPECT_EQ(fme::value(4), "x");
  // REQUIRED: filled by a pick, the value lasts one reset, then the first choice comes back.
  FLDFLG(1, true, f.OPTION[4]);
  fme::setValue(4, "z");
  f.FILLED[4] = 1;
  FLDINI(true);
  EXPECT_EQ(fme::value(4), "z");
  EXPECT_EQ(f.FILLED[4], 0);
  FLDINI(true);
  EXPECT_EQ(fme::value(4), "x");
  // A SETBUTTON with INITIAL starts pressed.
  FLDFLG(2, true, f.OPTION[5]);
  FLDINI(true);
  EXPECT_EQ(f.FILLED[5], 1);
  // Without a reset an INITIAL field keeps a filled value and takes its initial value otherwise.
  fme::setValue(7, "typed");
  f.FILLED[7] = 1;
  FLDINI(false);
  EXPECT_EQ(fme::value(7), "typed");
  f.FILLED[7] = 0;
  FLDINI(false);
  EXPECT_EQ(fme::value(7), "start");
  EXPECT_EQ(fme::value(8), "start");
}

// Taking the variables into the fields releases a set button that stands before the first
// field of its variable; one after it stays pressed.
TEST_F(FormEngine, VariablesReleaseSetButtonsBeforeTheirFirstField) {
  // 2 a set button of V, 3 the input on V, 4 another set button of V, 5 a display of V.
  open("V %s %n %t %d\n%s SETBUTTON A v a\n%n INPUT v 5 CHARACTER\n%t SETBUTTON B v b\n%d DISPLAY v 5\n");
  FmMenu& f = fmmenu();
  symset(Field::of("V"), Field::of("given"));
  f.FILLED[2] = f.FILLED[4] = 1;
  FL2ZML();
  EXPECT_EQ(f.FILLED[2], 0);
  EXPECT_EQ(f.FILLED[3], 1);
  EXPECT_EQ(f.FILLED[4], 1);
  EXPECT_EQ(fme::value(3), "given");
  EXPECT_EQ(fme::value(5), "given");
}
}  // namespace

namespace {
// List-typed INPUT fields over a small workspace: a coverage with arcs, a TIN folder, a folder
// of files and a choice list. Each typed value is checked by its list's validator and may be
// rewritten to the whole name it stands for.
TEST_F(FormEngine, ListTypedValuesAreCheckedByTheirSource) {
  namespace fs = std::filesystem;
  const std::string ws = dir_.file("ws");
  int32_t st = 0;
  WRKCRE(Field::of(ws), st);
  ASSERT_EQ(st, 0);
  coverageWith(ws + "/roads", {2});
  fs::create_directories(dir_.file("tins/valley"));
  std::ofstream(dir_.file("tins/valley/tinhdr.adf")) << "";
  fs::create_directories(dir_.file("files"));
  std::ofstream(dir_.file("files/one.txt")) << "1\n";
  open("Lists %h %p %q %c %b %t %f %s %i %e %n %d %r\n"
       "%h INPUT h 20 CHOICE apple apricot banana\n"
       "%p INPUT p 20 CHOICE -FILE " + dir_.file("nosuch.txt") + "\n"
       "%q INPUT q 40 COVERAGE " + ws + " -line\n"
       "%c INPUT c 40 CHARACTER\n"
       "%b INPUT b 40 COVERAGE " + ws + " -bogus\n"
       "%t INPUT t 40 TIN " + dir_.file("tins") + "\n"
       "%f INPUT f 40 FILE '" + dir_.file("files") + "/*'\n"
       "%s INPUT s 8 SYMBOL -line -range 1-10\n"
       "%i INPUT i 20 ITEM " + ws + "/roads -line\n"
       "%e INPUT e 20 ITEM %C% -line\n"
       "%n INPUT n 20 DATABASE -database\n"
       "%d INPUT d 20 COVERAGE %nosuchvariable%\n"
       "%r INPUT r 20 CHOICE -PAIRS Apple a Pear p -VAR code\n");
  struct Case {
    const char* field;
    std::string value;
    int32_t status;
    std::string rewritten;
    int32_t selected;  // -7: left alone
  };
  const Case cases[] = {
      // A unique prefix becomes its whole choice and gives its position; "ap" is ambiguous.
      {"H", "ban", 0, "banana", 3},
      {"H", "apple", 0, "apple", 1},
      {"H", "ap", -1, "ap", -1},
      {"H", "kiwi", -1, "kiwi", 0},
      {"H", " ", -1, " ", -1},  // an empty value matches every choice
      {"P", "x", -2, "x", -7},  // the choice list cannot be built
      {"Q", "roads", 0, ws + "/roads", -7},
      {"Q", "nosuch", -1, "nosuch", -7},
      {"Q", " ", 0, " ", -7},  // an empty value is taken as it stands
      {"B", "roads", -2, "roads", -7},
      {"T", "valley", 0, dir_.file("tins/VALLEY"), -7},
      {"T", "hill", -1, "hill", -7},
      {"F", "one.txt", 0, dir_.file("files/one.txt"), -7},
      {"F", "two.txt", -1, "two.txt", -7},
      {"S", "4", 0, "4", -7},
      {"S", "11", -1, "11", -7},
      {"I", "area", 0, "AREA", -7},
      {"I", "height", -1, "height", -7},
      {"E", "area", field("C"), "area", -7},  // fill in the coverage field first
      {"N", "anything", 0, "anything", -7},
      {"D", "roads", -2, "roads", -7},  // the specification cannot be substituted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    std::string v = c.value;
    int32_t selected = -7;
    EXPECT_EQ(FLDVLD(field(c.field), v, selected), c.status);
    EXPECT_EQ(v, c.rewritten);
    EXPECT_EQ(selected, c.selected);
  }
  // A paired list keeps its selection on the accepted choice, and where it was over a refusal.
  for (const auto& [typed, status, position, pair] :
       {std::tuple{"pe", 0, 2, "p"}, std::tuple{"x", -1, 2, "p"}, std::tuple{"App", 0, 1, "a"}}) {
    SCOPED_TRACE(typed);
    std::string v = typed;
    int32_t selected = 0, now = 0;
    EXPECT_EQ(FLDVLD(field("R"), v, selected), status);
    CHCGSL(now, fme::dialog(), field("R"));
    EXPECT_EQ(now, position);
    Chars<16> value;
    GETVALSEL(fme::dialog(), field("R"), value.span(), 16);
    EXPECT_EQ(value.str(), pair);
  }
  // With the coverage field filled, the ITEM list naming it checks against its items.
  fme::setValue(field("C"), ws + "/roads");
  std::string v = "area";
  int32_t selected = 0;
  EXPECT_EQ(FLDVLD(field("E"), v, selected), 0);
  EXPECT_EQ(v, "AREA");
}

// The error text of a list-typed INPUT without an ERROR or HELP text names what its list holds.
TEST_F(FormEngine, ListFieldsHelpNamesTheKindOfTheirList) {
  int32_t id = open("Lists %a %b %c %d %e %f %g %h %i %j %k %l\n"
                    "%a INPUT a 20 COVERAGE * -point\n%b INPUT b 20 FILE * -directory\n"
                    "%c INPUT c 20 FILE * -tablo\n%d INPUT d 20 LIBRARY -layer roads\n"
                    "%e INPUT e 20 COVERAGE * -network\n%f INPUT f 20 FILE * -directory x y z\n"
                    "%g INPUT g 20 LIBRARY -tile roads\n%h INPUT h 20 DATABASE -library landdb\n"
                    "%i INPUT i 20 COVERAGE *\n%j INPUT j 20 TIN *\n%k INPUT k 20 LIBRARY -layer roads -polygon\n"
                    "%l INPUT l 20 DATABASE -bogus\n");
  ASSERT_GT(id, 0);
  const std::pair<const char*, const char*> cases[] = {
      {"A", "Invalid point coverage"}, {"B", "Invalid directory"},     {"C", "Invalid tablo file"},
      {"D", "Invalid layer"},          {"E", "Invalid network coverage"}, {"F", "Invalid file name"},
      {"G", "Invalid tile"},           {"H", "Invalid library"},       {"I", "Invalid coverage"},
      {"J", "Invalid tin name"},       {"K", "Invalid polygon layer"}, {"L", "Invalid database object"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    FL2HLP(1, field(name));
    EXPECT_EQ(message(id), text);
  }
}
}  // namespace

// An icon display shows the icon file its variable's value names: a value from another field of
// the variable is looked up along the icon path; a name that is not found leaves it blank.
TEST_F(FormEngine, AnIconDisplayFollowsItsVariableThroughTheIconPath) {
  const std::string icon = dir_.file("pic.bmp");
  std::ofstream(icon) << "BM";
  const int32_t id = open("Show %i %n\n%i DISPLAY v 8 ICON\n%n INPUT v 60 CHARACTER\n");
  ASSERT_GT(id, 0);
  FMLOAD(id);
  const int32_t in = field("N"), shown = field("I");
  ASSERT_GT(in, 0);
  ASSERT_GT(shown, 0);
  int32_t st = -5;
  FL2SET(in, icon, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(fme::text(fmmenu().ICONAM[shown]), icon);
  FL2SET(in, dir_.file("nosuch.bmp"), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(fme::blank(fme::text(fmmenu().ICONAM[shown]))) << fme::text(fmmenu().ICONAM[shown]);
}

// A message in the form's message line shows at once: the pending window messages are handled
// and the buffered lines drawn before FL2MSG returns.
TEST_F(FormEngine, AMessageLineFlushesTheDisplay) {
  int32_t id = open("Name %v\n%v INPUT v 20 INITIAL start CHARACTER\n%FORMINIT &TYPE init\n");
  ASSERT_EQ(wait(id, "").status, 0);
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "MessageLineCanvas";
  RegisterClass(&wc);
  HWND window = CreateWindow("MessageLineCanvas", "Lines", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, HWND{},
                             HMENU{}, HINSTANCE{}, nullptr);
  ASSERT_EQ(canvasCreate(window, 50, kCanvasOrdinary, 0), 1);
  canvasSelect(50);
  sysSetUseDrawBuffer(1);
  const float line[] = {10, 10, 100, 10};
  ASSERT_EQ(canvasPolyline(2, line, 1), 1);
  ASSERT_EQ(lineBufferedLines(), 1);
  FL2MSG("Value must be between 1 and 5");
  EXPECT_EQ(lineBufferedLines(), 0);
  EXPECT_EQ(fmengine().MSGON, 1);
  canvasDestroy(window);
  DestroyWindow(window);
}
