// Switching form fields and bar controls by name in the loaded records.
#include <gtest/gtest.h>

#include <string>

#include "platform/gvbase/resets.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/strpool.h"

namespace {
class Enabling : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    strini();
    FmMenu& f = fmmenu();
    f = FmMenu();
    field(1, "LEVEL", kFldInput);
    field(2, "LEVEL*", kFldSlider);
    field(3, "SHOW", kFldDisplay);
    field(4, "SHOW*", kFldSlider);
    field(5, "SHARED", kFldInput);
    field(6, "SHARED", kFldInput);  // only the first field of a name is switched
    f.NFIELD = 6;
    f.BIREF[1] = ref("SHARED");
    f.BIREF[2] = ref("SHARED");
    f.BIREF[3] = 0;  // an item without reference name
    f.BHREF[1] = ref("FILEREF");
    for (int i = 1; i <= kFmBarItems; ++i) f.BIENAB[static_cast<std::size_t>(i)] = 1;
    for (int i = 1; i <= kFmBarHeaders; ++i) f.BHENAB[static_cast<std::size_t>(i)] = 1;
  }
  void TearDown() override { gvResetProcessState(); }
  static int32_t ref(const std::string& s) { return strcre(Field::of(s)); }
  static void field(int i, const char* name, int32_t kind) {
    FmMenu& f = fmmenu();
    const auto k = static_cast<std::size_t>(i);
    f.FLDNAM[k].set(name);
    f.FLDTYP[k] = kind;
    f.ENABLD[k] = 1;
  }
  static int32_t form(const char* name, int32_t sw) {
    Chars<128> n;
    n.set(name);
    int32_t st = 5;
    FMENABLE(7000001, n.span(), sw, st);
    return st;
  }
  static std::string fields() {
    std::string s;
    for (int i = 1; i <= 6; ++i) s += std::to_string(fmmenu().ENABLD[static_cast<std::size_t>(i)]);
    return s;
  }
};
}  // namespace

TEST_F(Enabling, FormNamesSwitchFieldsSlidersAndItems) {
  const FmMenu& f = fmmenu();
  // A name shared by bar items and a field switches all of them, given in lower case.
  EXPECT_EQ(form("shared", 2), 0);
  EXPECT_EQ(fields(), "111101");
  EXPECT_EQ(f.BIENAB[1], 0);
  EXPECT_EQ(f.BIENAB[2], 0);
  EXPECT_EQ(f.BIENAB[3], 1);
  EXPECT_EQ(form("SHARED", 1), 0);
  EXPECT_EQ(fields(), "111111");
  EXPECT_EQ(f.BIENAB[1], 1);
  // The type-in box takes its slider along; the slider's own name switches only the slider.
  EXPECT_EQ(form("Level", 2), 0);
  EXPECT_EQ(fields(), "001111");
  EXPECT_EQ(form("LEVEL", 1), 0);
  EXPECT_EQ(form("LEVEL*", 2), 0);
  EXPECT_EQ(fields(), "101111");
  // A value display followed by a slider switches it too.
  EXPECT_EQ(form("show", 2), 0);
  EXPECT_EQ(fields(), "100011");
  // Headers by reference name.
  EXPECT_EQ(form("fileref", 2), 0);
  EXPECT_EQ(f.BHENAB[1], 0);
  EXPECT_EQ(f.BHENAB[2], 1);
}

TEST_F(Enabling, UnknownAndBlankNamesChangeNothing) {
  const FmMenu& f = fmmenu();
  for (const char* n : {"NOSUCH", "", "SHARED*"}) {
    EXPECT_EQ(form(n, 2), -1) << n;
    EXPECT_EQ(fields(), "111111") << n;
    EXPECT_EQ(f.BIENAB[3], 1) << n;
  }
}

TEST_F(Enabling, PulldownItemsAndHeadersByReference) {
  PdRecord& r = pdmenu().rec;
  r = PdRecord();
  for (auto& e : r.chEnabled) e = 1;
  for (auto& e : r.hdrEnabled) e = 1;
  r.chRef[0] = ref("SAVE");
  r.chRef[7] = ref("SAVE");
  r.hdrRef[2] = ref("SAVE");
  Chars<128> n;
  n.set("save");
  int32_t st = 5;
  PDENABLE(1000001, n.span(), 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n.str().substr(0, 4), "SAVE");  // upper-cased in place
  EXPECT_EQ(r.chEnabled[0], 0);
  EXPECT_EQ(r.chEnabled[7], 0);
  EXPECT_EQ(r.chEnabled[1], 1);
  EXPECT_EQ(r.hdrEnabled[2], 0);
  n.set("");
  PDENABLE(1000001, n.span(), 0, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(r.chEnabled[1], 1);
}
