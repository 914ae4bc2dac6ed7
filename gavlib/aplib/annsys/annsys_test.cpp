// Annotation output: placement points, skipped writes, attribute rows of an existing
// subclass, the stale index, and the messages for a missing coverage.
#include "gavlib/aplib/annsys/annsys.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gvbase/names.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
// Tests annotation output against a real coverage. SetUp creates MAP and resets the global
// annotation state; the tests open a subclass with ANNCOV, write through a helper with fixed
// symbol, height, size and position, and close it before readBack opens it again to see what was
// stored. The attribute table and the index are prepared directly through the feature library.
class Ann : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    ANNINI();
    int32_t st = 0;
    CCREAT(Field::of("MAP"), st);
    ASSERT_EQ(st, 0);
    CREIFT(Field::of("MAP"), st);
  }
  void TearDown() override {
    // A test stopped by an ASSERT may leave its subclass open, so it is closed before the base
    // fixture cleans up.
    ANNEND();
    FeatTest::TearDown();
  }
  // Passes the full text length as textlen, so count decides the cut until it exceeds that length.
  static void write(int32_t id, const char* text, int32_t count, double angle, double x = 10,
                    double y = 20) {
    std::array<double, 2> p{x, y};
    ANNWRT(id, count, Field::of(text), int32_t(std::strlen(text)), p, 3, angle, 2.0, 1.5f, 5);
  }
  static std::vector<AnnoRecord> readBack(const char* sub) {
    std::vector<AnnoRecord> out;
    int32_t h = 0, st = 0, rec = 0;
    ANNOPN(h, Field::of("MAP"), Field::of(sub), 1, 1, st);
    // A subclass that does not open reads as empty, so the callers' size checks fail.
    if (st != 0) return out;
    // Refilled by each read and copied out; the first nonzero status ends the loop.
    AnnoRecord r;
    while (ANNRD(h, rec, r, st), st == 0) out.push_back(r);
    ANNCLS(h);
    return out;
  }
};
}  // namespace

TEST_F(Ann, OneOrTwoPlacementPoints) {
  int32_t st = 1;
  ANNCOV(Field::of("MAP"), Field::of("IGDS"), st);
  ASSERT_EQ(st, 0);
  ANNLEV(4);
  write(7, "MAIN STREET", 4, 0);   // the first four characters only
  write(8, "OAK", 3, 90);
  write(9, "ELM", 3, 30);
  ANNEND();
  auto r = readBack("IGDS");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].id, 7);
  EXPECT_EQ(r[0].text, "MAIN");
  EXPECT_EQ(r[0].kind, 2);
  EXPECT_EQ(r[0].place, (std::vector<double>{10, 20}));
  EXPECT_EQ(r[0].level, 4);
  EXPECT_EQ(r[0].symbol, 3);
  EXPECT_EQ(r[0].position, 5);
  EXPECT_EQ(r[0].size[0], 1.5);
  EXPECT_EQ(r[0].size[1], 2.0);
  // 90 degrees: the second point count x height above the first.
  EXPECT_EQ(r[1].kind, 3);
  ASSERT_EQ(r[1].place.size(), 4u);
  // The divisor in ANNWRT is slightly above 180/pi, so the cosine at 90 degrees is not quite 0 and
  // x is off by about 1e-7, within this tolerance.
  EXPECT_NEAR(r[1].place[2], 10, 1e-6);
  EXPECT_NEAR(r[1].place[3], 20 + 3 * 2.0, 1e-6);
  // 3 characters x height 2.0 = 6 along 30 degrees, giving about (15.196, 23). The divisor must be
  // the one ANNWRT uses: the exact 180/pi would differ by more than 1e-9.
  EXPECT_NEAR(r[2].place[2], 10 + std::cos(30 / 57.295780181884766) * 6, 1e-9);
  EXPECT_NEAR(r[2].place[3], 20 + std::sin(30 / 57.295780181884766) * 6, 1e-9);
}

TEST_F(Ann, BlankTextsLevelZeroAndClosedSubclassWriteNothing) {
  write(1, "NOT OPEN", 8, 0);
  int32_t st = 1;
  ANNCOV(Field::of("MAP"), Field::of("IGDS"), st);
  ASSERT_EQ(st, 0);
  write(2, "     ", 5, 0);
  write(3, "   X", 3, 0);  // the counted characters are blank
  write(4, "ABC", 0, 0);
  ANNLEV(0);
  write(5, "LEVEL ZERO", 10, 0);
  ANNLEV(2);
  write(6, "KEPT", 4, 0);
  // The length is min(99, 5) = 5, so nothing is read past the text.
  write(7, "SHORT", 99, 0);  // a count beyond the text takes the text
  ANNEND();
  write(8, "CLOSED", 6, 0);
  auto r = readBack("IGDS");
  // Of the eight writes just ids 6 and 7 pass the checks on handle, level and blank text.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].id, 6);
  EXPECT_EQ(r[0].level, 2);
  EXPECT_EQ(r[1].text, "SHORT");
}

TEST_F(Ann, MissingCoverageAndReopening) {
  MessageCapture cap;
  int32_t st = 0;
  ANNCOV(Field::of("NOWHERE"), Field::of("IGDS"), st);
  EXPECT_EQ(st, -2);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].first, Severity::Nonfatal);
  EXPECT_EQ(cap.lines()[0].second, "NOWHERE does not exist");
  EXPECT_EQ(anncmn.handle, 0);

  ANNCOV(Field::of("MAP"), Field::of("ONE"), st);
  ASSERT_EQ(st, 0);
  write(1, "FIRST", 5, 0);
  // Opening another subclass closes the first, whose annotation is then on disk.
  ANNCOV(Field::of("MAP"), Field::of("TWO"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(anncmn.subclass.str(), "TWO");
  EXPECT_EQ(readBack("ONE").size(), 1u);
  write(2, "SECOND", 6, 0);
  ANNEND();
  EXPECT_EQ(anncmn.cover.str(), "");
  EXPECT_EQ(readBack("TWO").size(), 1u);
}

TEST_F(Ann, ExistingSubclassGetsRowsAndLosesItsIndex) {
  int32_t st = 0, h = 0;
  // Made directly and not by ANNCOV, which opens an attribute table just for a subclass that
  // already existed.
  ANNCRE(h, Field::of("MAP"), Field::of("IGDS"), 1, 1, st);
  ASSERT_EQ(st, 0);
  AnnoRecord old;
  old.id = 50;
  old.text = "OLD";
  old.place = {0, 0};
  int32_t rec = 0;
  ANNWT(h, rec, old);
  ANNCLS(h);
  // Its attribute table: record number, id and one more item that must survive.
  TBLCAT(h, Field::of("MAP"), 6, Field::of("IGDS"), 0, st);
  ASSERT_EQ(st, 0);
  // Three items of 4 bytes make a 12-byte row, above the 8 bytes that the record number and id
  // need.
  for (const char* item : {"$RECNO", "IGDS-ID", "NOTE"}) {
    int32_t width = std::strcmp(item, "NOTE") == 0 ? 4 : 4;
    int32_t type = std::strcmp(item, "NOTE") == 0 ? kTblChar : kTblBin;
    TBLADI(h, 0, Field::of(item), Field::of(""), Field::of(""), type, width, width, -1, 0, 0, 0,
           0, 0, 0, 0, st);
    ASSERT_EQ(st, 0);
  }
  std::vector<char> row(12, ' ');
  int32_t one = 1;
  // The number and the id are stored as binary words at offsets 0 and 4, the layout that ANNWRT
  // fills.
  std::memcpy(row.data(), &one, 4);
  std::memcpy(row.data() + 4, &old.id, 4);
  std::memcpy(row.data() + 8, "KEEP", 4);
  TBLPUT(h, 1, row, st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);
  std::string idx = gvExpandSubclassName("MAP", "IGDS", 49);
  std::ofstream(idx) << "stale";

  ANNCOV(Field::of("MAP"), Field::of("IGDS"), st);
  ASSERT_EQ(st, 0);
  EXPECT_NE(anncmn.table, 0);
  // The index goes when the subclass is opened, before anything is written.
  EXPECT_FALSE(std::filesystem::exists(idx));
  // Becomes record 2, which has no row yet, so a fresh row is initialised and then given the
  // number and id.
  write(77, "NEW", 3, 0);
  ANNEND();

  TBLOAT(h, Field::of("MAP"), 6, Field::of("IGDS"), 1, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(TBLINF(h, 6), 2);
  std::vector<char> got(12);
  TBLGET(h, 2, got, st);
  ASSERT_EQ(st, 0);
  int32_t recno = 0, id = 0;
  std::memcpy(&recno, got.data(), 4);
  std::memcpy(&id, got.data() + 4, 4);
  EXPECT_EQ(recno, 2);
  EXPECT_EQ(id, 77);
  // Record 1 was not written to, so its NOTE must come back as stored.
  TBLGET(h, 1, got, st);
  EXPECT_EQ(std::string(got.data() + 8, 4), "KEEP");
  TBLCLS(h);
  auto r = readBack("IGDS");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].text, "NEW");
}

TEST_F(Ann, DamagedSubclassIsNeitherOpenedNorReplaced) {
  std::filesystem::create_directories("map");
  { std::ofstream("map/bad.txt") << "not an annotation file"; }
  MessageCapture cap;
  int32_t st = 0;
  // A level other than the initial 1, so that a reset by the failing ANNCOV would show.
  ANNLEV(3);
  ANNCOV(Field::of("MAP"), Field::of("BAD"), st);
  // The open fails but the subclass is present, so ANNCOV skips creation and reports -1.
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Cannot open or create the annotation file"));
  EXPECT_EQ(anncmn.handle, 0);
  EXPECT_EQ(anncmn.cover.str(), "");
  EXPECT_EQ(anncmn.level, 3) << "the level is kept";
  write(1, "NOTHING", 7, 0);
  ANNEND();
  // The bytes on disk are compared, since creating the subclass anew would have overwritten them.
  std::ifstream in("map/bad.txt");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not an annotation file");
}
