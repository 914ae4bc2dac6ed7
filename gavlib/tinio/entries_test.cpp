// The handle table, the description items and the table of active TINs.
#include <gtest/gtest.h>

#include <filesystem>

#include "gavlib/tinio/tinentries.h"
#include "gavlib/tinsys/tinsys.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace fs = std::filesystem;

namespace {
// "name" followed by the number (built in two steps: GCC 12 warns falsely on "literal" + string).
std::string numbered(const char* name, long n) {
  std::string s = name;
  s += std::to_string(n);
  return s;
}

class TinEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    dir = tmp.file("t");
    buildTin(dir, tinGrid(3, 3));
  }
  void TearDown() override { gvResetProcessState(); }
  int32_t open(const std::string& name, int32_t size = 1) {
    int32_t h = -1, st = -1;
    OpenTin(Field::of(name), size, h, st);
    EXPECT_EQ(st, 0) << name;
    return h;
  }
  TempDir tmp;
  std::string dir;
};
}  // namespace

TEST_F(TinEntries, HandlesStartAtOneAreReusedAndTheTableGrows) {
  EXPECT_EQ(open(dir), 1);
  EXPECT_EQ(open(dir), 2);
  CloseTin(1);
  EXPECT_EQ(tinCurrent(), tinOfHandle(2));  // closing another TIN leaves the current one
  CloseTin(2);
  EXPECT_EQ(tinCurrent(), nullptr);  // closing the current one leaves none
  EXPECT_EQ(open(dir), 1);
  EXPECT_EQ(open(dir), 2);
  EXPECT_EQ(tinHandleCapacity(), 128);
  for (int32_t h = 3; h <= 128; ++h) ASSERT_EQ(open(dir), h);
  EXPECT_EQ(open(dir), 129);
  EXPECT_EQ(tinHandleCapacity(), 256);
  // EndTin of the current TIN makes the highest occupied slot current.
  SetTin(5);
  EndTin(5);
  EXPECT_EQ(tinCurrent(), tinOfHandle(129));
  EndTin(129);
  EXPECT_EQ(tinCurrent(), tinOfHandle(128));
  EndTin(0);
  EXPECT_EQ(tinHandleCapacity(), 0);
  EXPECT_EQ(tinCurrent(), nullptr);
  EndTin(0);  // no table: nothing happens
  EXPECT_EQ(open(dir), 1);
}

TEST_F(TinEntries, BadHandlesAreFatal) {
  MessageCapture cap;
  EXPECT_NE(endCode([] { SetTin(1); }), -1);  // no table yet
  EXPECT_TRUE(cap.has("Tin is closed"));
  open(dir);
  cap.clear();
  EXPECT_NE(endCode([] { SetTin(0); }), -1);
  EXPECT_TRUE(cap.has("Tin is closed"));
  cap.clear();
  EXPECT_NE(endCode([] { SetTin(129); }), -1);
  EXPECT_TRUE(cap.has("Invalid Tin handle value"));
  cap.clear();
  EXPECT_NE(endCode([] { RenderTin(-1, 1); }), -1);
  EXPECT_TRUE(cap.has("Invalid Tin handle value"));
  CloseTin(1);
  cap.clear();
  int32_t v = 0;
  EXPECT_NE(endCode([&] { TINVAL(3, &v); }), -1);  // no current TIN
  EXPECT_TRUE(cap.has("Tin is closed"));
}

TEST_F(TinEntries, DescriptionItems) {
  struct Version {
    int32_t version;
    float value;
  } versions[] = {{60000, 6.0f}, {60100, 6.1f}, {70001, 7.01f}};
  for (const auto& v : versions) {
    std::string d = tmp.file(numbered("v", v.version));
    TinFixture fixture = tinGrid(3, 3);
    fixture.version = v.version;
    fixture.auxWord = 5;
    buildTin(d, fixture);
    open(d);
    float got = 0;
    TINVAL(12, &got);
    EXPECT_EQ(got, v.value) << v.version;
  }
  int32_t n = 0;
  TINVAL(3, &n);
  EXPECT_EQ(n, 9);
  TINVAL(4, &n);
  EXPECT_EQ(n, 8);
  TINVAL(5, &n);  // no boundary records: the hull's node count
  EXPECT_EQ(n, 8);
  TINVAL(13, &n);  // no data triangle count: the triangle count
  EXPECT_EQ(n, 8);
  TINVAL(14, &n);
  EXPECT_EQ(n, 9);
  TINVAL(11, &n);
  EXPECT_EQ(n, 5);
  double ext[4];
  TINVAL(6, ext);
  EXPECT_EQ(ext[2], 2.0);
  float z = 0;
  TINVAL(10, &z);
  EXPECT_EQ(z, 6.0f);  // z = x + 2y
  MessageCapture cap;
  ZFactorTin(2.0f);
  EXPECT_TRUE(cap.has("Applying z_factor of 2.0000..."));
  TINVAL(10, &z);
  EXPECT_EQ(z, 12.0f);
  cap.clear();
  ZFactorTin(2.0f);
  ZFactorTin(0.0f);
  EXPECT_TRUE(cap.lines().empty());
  float nine = 1.0f;
  TINSVL(&nine, 9);
  TINVAL(9, &z);
  EXPECT_EQ(z, 1.0f);
  TINVAL(10, &z);
  EXPECT_EQ(z, 12.0f);
  int32_t seven = 7;
  TINSVL(&seven, 13);
  TINVAL(13, &n);
  EXPECT_EQ(n, 7);
}

TEST_F(TinEntries, SaveAndScratchEntries) {
  int32_t h = open(dir), st = -1;
  std::string ws = tmp.file("ws");
  fs::create_directory(ws);
  SaveTin(h, Field::of(ws + "/copy"), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(tinFile(ws + "/copy", 75)));
  EXPECT_TRUE(fs::is_directory(ws + "/tablo"));
  int32_t sh = 0;
  ScratchTin(4, sh, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(tinCurrent(), tinOfHandle(sh));
  EXPECT_EQ(tinCurrent()->openMode, 0);
  MakeTin(Field::of(tmp.file("made")), st);
  EXPECT_EQ(st, 0);
  EndTin(0);
  EXPECT_TRUE(fs::exists(tinFile(tmp.file("made"), 75)));
  OpenTin(Field::of(tmp.file("nothing")), 1, h, st);
  EXPECT_EQ(st, -1);
}

TEST_F(TinEntries, ActiveTableSlotsAndNames) {
  int32_t st = -1, exists = 0;
  TINEXI(Field::of(dir), exists);
  EXPECT_EQ(exists, 1);
  TINEXI(Field::of(tmp.file("none")), exists);
  EXPECT_EQ(exists, 0);
  TINRST();
  TINACT(Field::of(dir), 0, st);
  ASSERT_EQ(st, 0);
  const ActiveTins& t = tinActiveTable();
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.current, 2);
  EXPECT_EQ(Field::view(CText(t.names[0], 128)), "");
  EXPECT_EQ(Field::view(CText(t.names[1], 128)), dir);
  // The same TIN by a name that folds alike: its slot is reused and its z factor reset.
  ZFactorTin(3.0f);
  std::string upper = tmp.path().string() + "/T";
  TINACT(Field::of(upper), 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(tinCurrent()->zFactor, 1.0f);
  EXPECT_EQ(tinHandleCapacity(), 128);
  EXPECT_EQ(tinOfHandle(2), nullptr);  // nothing else was opened
  Chars<40> shortName;
  std::string longDir = tmp.file(std::string(60, 'x'));
  buildTin(longDir, tinGrid(2, 2));
  TINACT(Field::of(longDir), 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(t.count, 3);
  LDTNAM(shortName);
  EXPECT_EQ(shortName.str(), longDir.substr(0, 40));
  // A second reset clears nothing.
  TINRST();
  EXPECT_EQ(t.count, 3);
  int32_t drop = -1;
  TINDRP(drop);
  EXPECT_EQ(drop, 0);
  EXPECT_EQ(t.count, 2);
  TINDRP(drop);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.current, 0);
  EXPECT_EQ(tinCurrent(), nullptr);
  TINDRP(drop);
  EXPECT_EQ(drop, -1);
  MessageCapture cap;
  EXPECT_NE(endCode([&] { LDTNAM(shortName); }), -1);
  EXPECT_TRUE(cap.has("No active TINs (LDTNAM)."));
}

TEST_F(TinEntries, FailedNamesGiveBackTheirSlots) {
  MessageCapture cap;
  int32_t st = 0;
  for (int i = 0; i < 25; ++i) {
    TINACT(Field::of(tmp.file(numbered("missing", i))), 0, st);
    EXPECT_EQ(st, -1);
  }
  EXPECT_TRUE(cap.has("TIN " + tmp.file("missing24") + " does not exist."));
  EXPECT_EQ(tinActiveTable().count, 0);
  // A data set that exists but does not open.
  std::string bad = tmp.file("bad");
  buildTin(bad, tinGrid(3, 3));
  fs::remove(tinFile(bad, 52));
  TINACT(Field::of(bad), 0, st);
  EXPECT_EQ(st, -1);
  TINACT(Field::of(bad), 0, st);  // asked again: tried again, not "Tin is closed"
  EXPECT_EQ(st, -1);
  TINACT(Field::of(dir), 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(tinActiveTable().count, 2);
  int32_t n = 0;
  TINVAL(3, &n);
  EXPECT_EQ(n, 9);
  // Twenty names fill the table; the 21st is fatal.
  for (int i = 0; i < 18; ++i) {
    std::string d = tmp.file(numbered("ok", i));
    buildTin(d, tinGrid(2, 2));
    TINACT(Field::of(d), 0, st);
    ASSERT_EQ(st, 0);
  }
  EXPECT_EQ(tinActiveTable().count, 20);
  cap.clear();
  EXPECT_NE(endCode([&] { TINACT(Field::of(tmp.file("one-more")), 0, st); }), -1);
  EXPECT_TRUE(cap.has("Workspace of 20 exhausted (QLDCHK)."));
}

TEST_F(TinEntries, PrimarySlotPushPopAndEnd) {
  int32_t st = 0;
  TINRST();
  TINPRI(Field::of(dir), 0, st);
  ASSERT_EQ(st, 0);
  const ActiveTins& t = tinActiveTable();
  EXPECT_EQ(t.current, 1);
  EXPECT_EQ(Field::view(CText(t.names[0], 128)), dir);
  std::string other = tmp.file("other");
  buildTin(other, tinGrid(2, 2));
  TINACT(Field::of(other), 0, st);
  EXPECT_EQ(t.current, 2);
  TINPSH();
  EXPECT_EQ(t.current, 1);
  int32_t n = 0;
  TINVAL(3, &n);
  EXPECT_EQ(n, 9);
  TINPOP();
  EXPECT_EQ(t.current, 2);
  TINVAL(3, &n);
  EXPECT_EQ(n, 4);
  TINEND();  // ends the primary TIN only
  EXPECT_EQ(t.handles[0], 0);
  EXPECT_EQ(t.count, 2);
  TINEND();  // no primary: every TIN ends and the table is cleared
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(tinHandleCapacity(), 0);
}
