// Form lists: the choice lists each form keeps, the current field kept over a pick in another
// form, the symbol-choice form's layout by title, NONE and OTHER, and the answers of the
// "Symbols" chooser run by a window event script.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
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
#include "zml/zml/callset.h"
#include "zml/zml/runctl.h"

namespace {
class FormLists : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
    MESINI();
    ZMLREG();  // the list texts of the controls come from the list buffer
    ZMLINI();
    SMGINI();
    int32_t st = 0;
    SMGDEV(Field::of("9999"), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override { widgetsTestEnd(); }
  // Reads a form file and opens it under the title "Form".
  int32_t open(const std::string& name, const std::string& body) {
    std::string p = dir_.file(name);
    std::ofstream(p) << "7\n" << body;
    const int32_t position[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0};
    SMGMNA(position, size, Field::of("Form"));
    int32_t id = 0, zero = 0, st = 0, type = 7;
    SMGMNI(id, Chars<128>(p), Field::of("MAIN"), type, zero, zero, st);
    EXPECT_EQ(st, 0);
    return id;
  }
  TempDir dir_;
};

// Each form keeps the choice list of its field: two forms with a CHOICE list in field 2 hold
// their own displays and paired values.
TEST_F(FormLists, TwoFormsWithAChoiceListInOneFieldKeepTheirOwnLists) {
  const int32_t a = open("a.menu", "Fruit %c\n%c INPUT fruit 20 SCROLL YES ROWS 3 CHOICE -PAIRS Apple a Pear p -VAR code\n");
  const int32_t b = open("b.menu", "Colour %c\n%c INPUT colour 20 SCROLL YES ROWS 3 CHOICE -PAIRS Blue b Black k -VAR code\n");
  Chars<8> line;
  int32_t length = 0;
  const int32_t zero = 0, field = 2, second = 1;
  FM2BEGIN(a, zero, line.span(), length);
  FM2BEGIN(b, zero, line.span(), length);
  for (auto [id, paired] : {std::pair{a, "p"}, std::pair{b, "k"}}) {
    CHCSSL(second, id, field);
    Chars<16> v;
    const int32_t n = 16;
    GETVALSEL(id, field, v.span(), n);
    EXPECT_EQ(v.str(), paired) << id;
  }
}

// A pick in another form leaves a form's current field where it was while the same thread shows
// it; after a pick in the form itself the begin moves on to the next field.
TEST_F(FormLists, APickInAnotherFormKeepsTheCurrentField) {
  const int32_t a = open("a.menu", "A %x %y %z\n%x INPUT x 5 CHARACTER\n%y INPUT y 5 CHARACTER\n%z INPUT z 5 CHARACTER\n");
  const int32_t b = open("b.menu", "B %x\n%x INPUT w 5 CHARACTER\n");
  Chars<8> line;
  int32_t length = 0;
  const int32_t zero = 0, one = 1;
  FM2BEGIN(a, zero, line.span(), length);
  ASSERT_EQ(fmmenu().CURFLD, 2);
  sm2RecordFormThread(a, zero);
  sm2RecordFormThread(a, one);
  for (auto [picked, expected] : {std::pair{b, 2}, std::pair{a, 3}}) {
    sm2cmn().lastPicked = picked;
    FMLOAD(a);
    fmmenu().CURFLD = 2;
    FMSAVE(a);
    FM2BEGIN(a, zero, line.span(), length);
    EXPECT_EQ(fmmenu().CURFLD, expected) << picked;
  }
}

TEST_F(FormLists, TheListSitsUnderItsTitleAndAboveItsButtons) {
  struct Case {
    const char* title;
    int32_t flags;
    int32_t fields, listRow, width;
    std::vector<int32_t> buttonColumns;  // NONE, then OTHER
  };
  const std::string longTitle(40, 't');
  const Case cases[] = {
      {"", 0, 1, 1, 32, {}},
      {"Pick one", 0, 2, 2, 32, {}},
      {"", 1, 2, 1, 32, {14}},
      {"", 2, 2, 1, 32, {13}},
      {"", 3, 3, 1, 32, {8, 18}},
      {longTitle.c_str(), 3, 4, 2, 40, {11, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " flags " + std::to_string(c.flags));
    int32_t id = 0;
    FMSYM(2, "1-20", 1, c.flags, c.title, id);
    ASSERT_GT(id, 0);
    const FmMenu& f = fmmenu();
    EXPECT_EQ(f.NFIELD, c.fields);
    EXPECT_EQ(f.FRMWID, c.width);
    const auto list = static_cast<std::size_t>(c.listRow);
    EXPECT_EQ(f.FLDTYP[list], kFldInput);
    EXPECT_EQ(f.FLDROW[list], c.listRow);
    EXPECT_EQ(f.FLDTY2[list], -8);
    EXPECT_EQ(f.FLDNRW[list], 5);
    EXPECT_EQ(f.STRFLD, c.listRow);
    EXPECT_EQ(fme::trimmed(fme::text(f.LSTSPC[list])), "-MARKER -RANGE 1-20 -NUMBER");
    for (std::size_t b = 0; b < c.buttonColumns.size(); ++b) {
      const auto k = list + 1 + b;
      EXPECT_EQ(f.FLDTYP[k], kFldButton);
      EXPECT_EQ(f.FLDROW[k], c.listRow + 5);
      EXPECT_EQ(f.FLDCOL[k], c.buttonColumns[b]);
    }
    FMFREE(id - kFmOffset);
  }
}

TEST_F(FormLists, TheChooserAnswersTheSymbolNoneOrOther) {
  struct Case {
    const char* script;
    int32_t code;
    const char* answer;
  };
  const Case cases[] = {
      {"select Symbols#1 2\n", 1, "3"},
      {"click left Symbols#2\n", -99, "NONE"},
      {"click left Symbols#3\n", -1, "OTHER"},
      {"close Symbols\n", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    winSetScriptText(c.script);
    Chars<128> answer;
    int32_t code = 0;
    const int32_t cls = 1, numbering = 2, flags = 3;
    sm2SymbolChoice(cls, Field::of("1-5"), numbering, flags, Field::of(""), answer.span(), code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(answer.str(), c.answer);
  }
}
}  // namespace
