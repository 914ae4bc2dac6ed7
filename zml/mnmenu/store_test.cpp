// The menu stores: ids, reuse of freed records, lookups by file name and date, copies, the
// in-use bit and window titles kept apart from the record head.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace fs = std::filesystem;

namespace {
class MenuStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    PDINI();
    MXINI();
    KYINI();
    FMINI();
  }
  std::string menuFile(const std::string& name) {
    std::string p = dir_.file(name);
    std::ofstream(p) << "1\n";
    return p;
  }
  // Moves the file's date, as an edit of the file would.
  void touch(const std::string& p, int seconds) {
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
  }
  TempDir dir_;
};

int32_t storePulldown(const std::string& file, const char* text) {
  PdRecord& r = pdmenu().rec;
  r = PdRecord{};
  r.hdrText[0] = strcre(Field::of(text));
  r.hdrAction[0] = r.hdrText[0];
  r.headers = 1;
  r.type = 1;
  int32_t id = 0;
  PDSTOR(Chars<128>(file), Chars<16>("MAIN"), id);
  return id;
}
}  // namespace

TEST_F(MenuStoreTest, IdsReuseAndCopies) {
  std::string a = menuFile("a.menu"), b = menuFile("b.menu"), c = menuFile("c.menu");
  EXPECT_EQ(storePulldown(a, "A"), 1000001);
  EXPECT_EQ(storePulldown(b, "B"), 1000002);
  EXPECT_EQ(storePulldown(c, "C"), 1000003);
  EXPECT_EQ(pdmenu().store.highest, 3);
  PDLOAD(1000001);
  int32_t textA = pdmenu().rec.hdrText[0];
  PDFREE(1);
  EXPECT_EQ(pdmenu().store.current, 0);
  EXPECT_EQ(strlng(textA), 0);  // the freed record's texts go back to the pool
  EXPECT_EQ(storePulldown(menuFile("d.menu"), "D"), 1000001);
  EXPECT_EQ(pdmenu().store.highest, 3);
  // The record head holds the date, owner and file name as stored.
  PDLOAD(1000002);
  EXPECT_EQ(std::string(pdmenu().rec.head.owner, 4), "MAIN");
  EXPECT_EQ(Field::str(CText(pdmenu().rec.head.file, 128)), b);
  EXPECT_EQ(strtext(pdmenu().rec.hdrText[0]), "B");

  // A copy of record 2 takes the lowest free record, with handles of its own.
  PDFREE(3);
  int32_t id = 1000002;
  PDCOPY(Chars<128>(b), Chars<16>("SECOND"), id);
  EXPECT_EQ(id, 1000003);
  int32_t copyText = pdmenu().rec.hdrText[0];
  PDLOAD(1000002);
  EXPECT_NE(copyText, pdmenu().rec.hdrText[0]);
  PDFREE(2);
  PDLOAD(1000003);
  EXPECT_EQ(strtext(pdmenu().rec.hdrText[0]), "B");

  int32_t result = 0;
  PDUSED(1, 1000003, result);
  PDUSED(0, 1000003, result);
  EXPECT_EQ(result, 1);
  PDUSED(-1, 1000003, result);
  PDUSED(0, 1000003, result);
  EXPECT_EQ(result, -1);
  MessageCapture cap;
  EXPECT_NE(endCode([&] { PDUSED(2, 1000003, result); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (MNUSED)"));
}

TEST_F(MenuStoreTest, LookupsFollowTheFileDate) {
  std::string a = menuFile("a.menu"), b = menuFile("b.menu");
  int32_t ida = storePulldown(a, "A"), idb = storePulldown(b, "B");
  int32_t id = -1;
  PDQLOA(Chars<128>(a), id);
  EXPECT_EQ(id, ida);
  // Names compare without case.
  std::string upper = a;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  PDQLOA(Chars<128>(upper), id);
  EXPECT_EQ(id, ida);

  // A touched file: the outdated record not in use is freed and the lookup misses.
  touch(a, 10);
  PDQLOA(Chars<128>(a), id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(BITTST(pdmenu().store.stored, ida - kPdOffset), 0);
  // An outdated record in use stays stored, and the lookup still misses.
  int32_t r = 0;
  PDUSED(1, idb, r);
  touch(b, 10);
  PDQLOA(Chars<128>(b), id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(BITTST(pdmenu().store.stored, idb - kPdOffset), 1);
  PDQLOA(Chars<128>(dir_.file("never.menu")), id);
  EXPECT_EQ(id, 0);
}

TEST_F(MenuStoreTest, WindowTitlesLieApartFromTheHead) {
  std::string a = menuFile("a.menu");
  int32_t id = storePulldown(a, "A");
  std::string title(128, 'T');
  title.replace(0, 12, "Main window ");
  pdmenu().title.set(title);
  PDSAVE(id);
  pdmenu().title.set("");
  int32_t found = 0;
  PDQLOA(Chars<128>(a), found);
  ASSERT_EQ(found, id);
  Chars<128> name;
  PDNAME(name);
  EXPECT_EQ(name.str(), title);
  PDLOAD(id);
  EXPECT_EQ(pdmenu().title.str(), title);

  // The matrix store keeps its title the same way.
  MxRecord& m = mxmenu().rec;
  m = MxRecord{};
  m.items = 1;
  m.values[0] = strcre(Field::of("line"));
  int32_t mid = 0;
  mxmenu().title.set("Matrix title");
  MXSTOR(Chars<128>(a), Chars<16>("MAIN"), mid);
  EXPECT_EQ(mid, 3000001);
  mxmenu().title.set("");
  MXQLOA(Chars<128>(a), found);
  EXPECT_EQ(found, mid);
  MXNAME(name);
  EXPECT_EQ(name.str(), "Matrix title");

  // Key and form stores give their own ids; a blank file name stores date 0.
  int32_t kid = 0, fid = 0;
  KYSTOR(Chars<128>(""), Chars<16>("MAIN"), kid);
  EXPECT_EQ(kid, 4000001);
  EXPECT_EQ(kymenu().rec.head.date, 0);
  FMSTOR(Chars<128>(a), Chars<16>("FUNCTION"), fid);
  EXPECT_EQ(fid, 7000001);
  EXPECT_NE(fmstore().rec.head.date, 0);
}

// A form whose window was ended has its record freed before the menu is let go: clearing its
// in-use bit then loads nothing; a stored form is still saved fresh.
TEST_F(MenuStoreTest, AFreedFormIsLetGoWithoutLoadingIt) {
  int32_t id = 0, result = 0;
  FMSTOR(Chars<128>(menuFile("f.menu")), Chars<16>("MAIN"), id);
  ASSERT_EQ(id, 7000001);
  FMUSED(1, id, result);
  FMFREE(1);
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { FMUSED(-1, id, result); }), -1) << cap.text();
  FMUSED(0, id, result);
  EXPECT_EQ(result, -1);
  // Stored and in use: let go, it is loaded, marked to start afresh and saved.
  FMSTOR(Chars<128>(menuFile("g.menu")), Chars<16>("MAIN"), id);
  FMUSED(1, id, result);
  fmmenu().QFIRST = 0;
  FMSAVE(id);
  FMUSED(-1, id, result);
  FMUSED(0, id, result);
  EXPECT_EQ(result, -1);
  FMLOAD(id);
  EXPECT_EQ(fmmenu().QFIRST, 1);
}
