// The projection state: storing sides, code names, the save record, the units check and the
// projection-file call-backs.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/prjcall.h"
#include "platform/gvbase/resets.h"
#include "project/projectsys/projectsys.h"
#include "tests/support/gavtest.h"

namespace {
using Matrix = std::array<std::array<double, 3>, 2>;

// Arguments for one PRJINI call. The defaults swap and negate nothing and shift by zero, so a test
// sets only the values it is about.
struct Side {
  int32_t flip = 2, quadrant = 1, projection = 1, zone = 0, units = 2, zunits = 0;
  int32_t spheroid = 0, densifyFlag = 0, generalizeFlag = 0, datum = 0;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> params{};
  Chars<40> zname;
};

// Status starts at 99, so a returned 0 shows that PRJINI set it. The shifts go right after flip in
// the call, unlike the order of the fields above.
int32_t store(const Side& s, int32_t iopt) {
  int32_t st = 99;
  PRJINI(s.flip, s.xshift, s.yshift, s.quadrant, s.projection, s.zone, s.units, s.unitsFactor,
         s.zunits, s.zunitsFactor, s.zname, s.spheroid, s.params, s.densifyFlag, s.densify,
         s.generalizeFlag, s.generalize, iopt, s.datum, st);
  return st;
}

// Resets the process state on both sides of each test, because the projection state would
// otherwise carry over from one test to the next.
class ProjectionState : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    PRJ_SET_CMD1(0);
  }
  void TearDown() override {
    gvResetProcessState();
  }
};

// Covers the filled-in zones, the two projections that keep zone 0, and given zones that must stay
// as they are. It also checks that each store makes its side the current one.
TEST_F(ProjectionState, ZoneRule) {
  struct Row {
    int32_t projection, zone, side, stored;
  } rows[] = {
      {0, 0, 2, 61}, {0, 0, 1, 61}, {3, 0, 2, 62}, {3, 0, 1, 61},
      {1, 0, 2, 0},  {2, 0, 1, 0},  {3, 7, 2, 7},  {2, 13301, 1, 13301},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.projection) + " zone " + std::to_string(r.zone));
    Side s;
    s.projection = r.projection;
    s.zone = r.zone;
    ASSERT_EQ(store(s, r.side), 0);
    EXPECT_EQ(prjSide(r.side).zone, r.stored);
    int32_t cur = 0;
    PRJCUR(cur);
    EXPECT_EQ(cur, r.side);
  }
}

// Each row changes one or two inputs from the plain case. In the flipped SW row the shifts 10 and
// 20 come out as -10 and -20, since the sign applies to the whole matrix row.
TEST_F(ProjectionState, ForwardMatrix) {
  struct Row {
    const char* name;
    int32_t flip, quadrant, units, side;
    double xs, ys;
    Matrix expect;
    // Units as stored: 5 turns into 3, other values stay.
    int32_t unitsAfter;
  } rows[] = {
      {"plain", 2, 1, 2, 1, 5, 6, {{{1, 0, 5}, {0, 1, 6}}}, 2},
      {"SW flipped", 1, 3, 2, 1, 10, 20, {{{0, -1, -10}, {-1, 0, -20}}}, 2},
      {"SE", 2, 2, 2, 2, 1, 2, {{{1, 0, 1}, {0, -1, -2}}}, 2},
      {"NW", 2, 4, 2, 2, 1, 2, {{{-1, 0, -1}, {0, 1, 2}}}, 2},
      {"DM side 1", 2, 1, 5, 1, 1, 2, {{{60, 0, 60}, {0, 60, 120}}}, 3},
      {"DM side 2", 2, 1, 5, 2, 1, 2,
       {{{0.01666666, 0, 0.01666666}, {0, 0.01666666, 0.03333332}}}, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Side s;
    s.projection = 0;
    s.flip = r.flip;
    s.quadrant = r.quadrant;
    s.units = r.units;
    s.xshift = r.xs;
    s.yshift = r.ys;
    ASSERT_EQ(store(s, r.side), 0);
    const PrjSide& got = prjSide(r.side);
    // Sign changes leave -0.0 in some cells, which compares equal to the expected 0, and the
    // comparison allows for rounding in the scaled shifts.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(got.forward[i][j], r.expect[i][j]);
    EXPECT_EQ(got.units, r.unitsAfter);
    // The map-display transformation is empty: the reverse matrix is the seed.
    EXPECT_EQ(got.reverse, (Matrix{{{1, 0, 0}, {0, 1, 0}}}));
  }
}

// Uses a different value for nearly every argument, so two that are swapped on the way into the
// side would show.
TEST_F(ProjectionState, StoresEveryValue) {
  Side s;
  s.projection = 3;
  s.zone = 4;
  // Stored unchanged, since only units 5 is converted.
  s.units = 7;
  s.unitsFactor = 0.3048;
  s.zunits = 9;
  s.zname.set("FATHOMS");
  s.spheroid = -8;
  s.datum = -9999;
  s.densifyFlag = 1;
  s.densify = 2.5;
  s.generalizeFlag = 1;
  s.generalize = 0.75;
  for (int i = 0; i < 15; ++i) s.params[i] = i + 0.5;
  // Planted so that the 0 checked at the end can only come from the store.
  prjSide(2).reset = 9;
  ASSERT_EQ(store(s, 2), 0);
  const PrjSide& g = prjSide(2);
  EXPECT_EQ(g.projection, 3);
  EXPECT_EQ(g.units, 7);
  EXPECT_EQ(g.unitsFactor, 0.3048);
  EXPECT_EQ(g.zunitsName.str(), "FATHOMS");
  EXPECT_EQ(g.spheroid, -8);
  EXPECT_EQ(g.datum, -9999);
  // The last entry shows that the full list of 15 was copied.
  EXPECT_EQ(g.params[14], 14.5);
  EXPECT_EQ(g.generalizeDistance, 0.75);
  EXPECT_EQ(g.reset, 0);
  EXPECT_EQ(prjSide(1).projection, 0);  // the other side is untouched
}

// Side 3 must end the run through the fatal message, with that message as the only captured line.
// The call runs inside endCode so that the test itself goes on.
TEST_F(ProjectionState, BadSideIsFatal) {
  MessageCapture cap;
  Side s;
  EXPECT_EQ(endCode([&] { store(s, 3); }), 0);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].first, Severity::Fatal);
  EXPECT_EQ(cap.lines()[0].second, "Bad IOPT code. Must be 1 OR 2.");
}

// Goes through the code kinds 1 to 8, with known and refused codes. A refusal always gives -1, but
// the field depends on the kind: some leave it alone, others write a text such as "BAD QUAD".
TEST_F(ProjectionState, CodeNames) {
  struct Row {
    int32_t code, kind, status;
    const char* name;  // expected field contents ("keep" = unchanged)
  } rows[] = {
      {0, 1, 0, "GEOGRAPHIC"},         {19, 1, 0, "OLD___GRINTEN"},
      {22, 1, 0, "OLD___OBLIQUE_MERCA"}, {25, 1, 0, "TWO_POINT_EQUIDIST"},
      {39, 1, 0, "SPACE_OBLIQUE_MERCA"}, {-45, 1, 0, "UNKNOWN"},
      {52, 1, 0, "HAMMER-AITOFF"},     {55, 1, 0, "EQUIDISTANT_CONIC"},
      {20, 1, -1, "keep"},             {21, 1, -1, "keep"},
      {27, 1, -1, "keep"},             {56, 1, -1, "keep"},
      {0, 2, 0, "RADIANS"},            {6, 2, 0, "DMS"},
      {7, 2, -1, "keep"},              {-8, 3, 0, "GRS1980"},
      {20, 3, 0, "SPHERE=VOLUME"},     {38, 3, 0, "EVEREST_SS"},
      {28, 3, -1, "keep"},             {4, 4, 0, "NW"},
      {0, 4, -1, "BAD QUAD"},          {9, 5, 0, "UNKNOWN"},
      {7, 5, 0, "keep"},               {3, 5, -1, "BAD Z-UNITS"},
      {-10, 6, 0, "NONE"},             {3, 6, 0, "HPGN"},
      {-8888, 6, -1, "BAD DATUM"},     {1, 7, 0, "YES"},
      {2, 7, 0, "NO"},                 {0, 7, -1, "BAD FLIP"},
      {1, 8, -1, "keep"},              {INT32_MIN, 1, -1, "keep"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + " kind " + std::to_string(r.kind));
    // The old content tells an untouched field from one that was written. The status of 99 does
    // the same for st.
    Chars<24> name("old");
    int32_t st = 99;
    PRJNAM(r.code, name, r.kind, st);
    EXPECT_EQ(st, r.status);
    EXPECT_EQ(name.str(), std::string(r.name) == "keep" ? "old" : r.name);
  }
  // Every projection number but 20, 21 and 27 has a name; a short field gets it cut.
  for (int32_t code = 0; code <= 55; ++code) {
    Chars<24> name;
    int32_t st = 0;
    PRJNAM(code, name, 1, st);
    EXPECT_EQ(st, (code == 20 || code == 21 || code == 27) ? -1 : 0) << code;
  }
  // Spheroid names, kind 3, spot-checked at positive codes; the table above has the negative code
  // -8.
  for (int32_t code : {0, 1, 2, 3, 15, 16, 19, 21, 25, 27, 36, 37, 38}) {
    Chars<24> name;
    int32_t st = 0;
    PRJNAM(code, name, 3, st);
    EXPECT_EQ(st, 0) << code;
  }
  // Eight characters hold only the first part of the name for code 17.
  Chars<8> shortName;
  int32_t st = 0;
  PRJNAM(17, shortName, 1, st);
  EXPECT_EQ(shortName.str(), "EQUIRECT");
}

// Saves side 1 and restores into side 2, which shows that the record is not tied to the side it
// came from.
TEST_F(ProjectionState, SaveRestoreRoundTrip) {
  Side s;
  s.projection = 4;
  s.zone = 3;
  s.units = 5;  // kept as 3 with the DM factor in the matrix
  s.quadrant = 3;
  s.flip = 1;
  s.xshift = 100.25;
  s.yshift = -7.5;
  s.unitsFactor = 1.5;
  s.zunits = 7;
  s.zunitsFactor = 3.25;
  s.zname.set("Z NAME WITH BLANKS");
  s.spheroid = -27;
  s.densifyFlag = 1;
  s.densify = 12.5;
  s.generalizeFlag = 1;
  s.generalize = 0.125;
  s.datum = 8400;
  for (int i = 0; i < 15; ++i) s.params[i] = -i * 1000.5;
  ASSERT_EQ(store(s, 1), 0);
  prjSide(1).format.set("(2F12.3)");
  // Fills all 128 characters, with a different last one, so a text cut short by even one character
  // would show.
  prjSide(1).reserved.set(std::string(127, 'r') + "!");
  // The store leaves the identity here, so six different numbers are planted to reveal cells saved
  // or restored in the wrong order.
  prjSide(1).reverse = {{{2, 3, 4}, {5, 6, 7}}};
  // Comes after the store, which would set the reset word back to 0.
  PRJSFG(1, 5);
  // A copy, not a reference, so the later comparisons use the values held at the time of the save.
  PrjSide before = prjSide(1);

  std::array<int32_t, kPrjSaveWords> rec;
  // A known pattern in every word makes it visible which words the save leaves alone.
  rec.fill(0x5a5a5a5a);
  PRJSAV(1, rec);
  EXPECT_EQ(rec[66], 4);   // word 67: projection
  EXPECT_EQ(rec[68], 3);   // word 69: units as kept
  EXPECT_EQ(rec[72], 5);   // word 73: reset word
  EXPECT_EQ(rec[73], 8400);
  EXPECT_EQ(rec[75], 3);   // word 76: quadrant
  EXPECT_EQ(rec[138], 0x5a5a5a5a);  // words 139-150 untouched
  // The first four characters of the format, "(2F1", share one word with the first in the lowest
  // byte.
  EXPECT_EQ(rec[76], '(' | ('2' << 8) | ('F' << 16) | ('1' << 24));

  // Neither the central meridian nor the current side is part of the record; both are noted here
  // to check that the restore leaves them as they are.
  PRJCMS(17.0);
  int32_t cur = 0;
  PRJCUR(cur);
  PRJRST(2, rec);
  const PrjSide& after = prjSide(2);
  EXPECT_EQ(after.forward, before.forward);
  EXPECT_EQ(after.reverse, before.reverse);
  EXPECT_EQ(after.params, before.params);
  EXPECT_EQ(after.densifyDistance, 12.5);
  EXPECT_EQ(after.generalizeDistance, 0.125);
  EXPECT_EQ(after.unitsFactor, 1.5);
  EXPECT_EQ(after.zunitsFactor, 3.25);
  EXPECT_EQ(after.xshift, 100.25);
  EXPECT_EQ(after.yshift, -7.5);
  EXPECT_EQ(after.projection, 4);
  EXPECT_EQ(after.zone, 3);
  EXPECT_EQ(after.units, 3);
  EXPECT_EQ(after.spheroid, -27);
  EXPECT_EQ(after.densifyFlag, 1);
  EXPECT_EQ(after.generalizeFlag, 1);
  EXPECT_EQ(after.datum, 8400);
  EXPECT_EQ(after.zunits, 7);
  EXPECT_EQ(after.quadrant, 3);
  EXPECT_EQ(after.format.str(), "(2F12.3)");
  EXPECT_EQ(after.zunitsName.str(), "Z NAME WITH BLANKS");
  EXPECT_EQ(after.reserved.str(), before.reserved.str());
  EXPECT_EQ(after.reset, 0);  // cleared by the restore
  int32_t cur2 = 0;
  PRJCUR(cur2);
  EXPECT_EQ(cur2, cur);
  EXPECT_EQ(prjcmn().centralMeridian, 17.0);

  // A side number other than 1 or 2 touches nothing.
  PrjSide keep = prjSide(1);
  // The restore is given a full record and the save a full buffer, so only the side number can
  // make them return early.
  PRJRST(0, rec);
  PRJSAV(3, rec);
  EXPECT_EQ(prjSide(1).projection, keep.projection);
}

// Projection 45 passes with any units, 0 passes with 0 and 3 to 6, and the others pass with 1, 2
// and 7.
TEST_F(ProjectionState, UnitsCheck) {
  struct Row {
    int32_t projection, units, status;
  } rows[] = {
      {45, 99, 0}, {45, 0, 0}, {0, 0, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0},
      {0, 1, -1},  {0, 2, -1}, {0, 7, -1}, {3, 1, 0}, {3, 2, 0}, {3, 7, 0}, {3, 0, -1},
      {3, 4, -1},  {1, 6, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.projection) + "/" + std::to_string(r.units));
    MessageCapture cap;
    int32_t st = 99;
    PRJGET(r.projection, r.units, 0, st);
    EXPECT_EQ(st, r.status);
    // The message and status -1 must come together, and a passing pair must give no message.
    EXPECT_EQ(cap.has("Invalid UNITS-PROJECTION combination"), r.status == -1);
  }
  MessageCapture cap;
  int32_t st = 0;
  // Units 99 ends in the fatal message, so the status is checked after endCode; -2 shows that it
  // was set before the message.
  EXPECT_EQ(endCode([&] { PRJGET(3, 99, 0, st); }), 0);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(cap.has("Invalid units option (PRJGET)"));
}

// A stand-in projection-file reader and writer that record their call.
struct Seen {
  // Shared by both routines and by the tests that use them, so each of those tests clears it
  // first.
  int reads = 0, writes = 0;
  std::string coverage;
} seen;

// Fills in only a few values, the last parameter among them, and returns -1 so that the test can
// see the routine's own status reach the caller.
void fakeReader(Text coverage, int32_t&, int32_t& flip, double&, double&, int32_t&,
                int32_t& projection, int32_t& zone, int32_t&, double&, int32_t&, double&, Text,
                int32_t&, std::span<double> params, Text, int32_t&, double&, int32_t&, double&,
                int32_t&, int32_t& status) {
  ++seen.reads;
  seen.coverage = Field::str(coverage);
  flip = 1;
  projection = 1;
  zone = 13;
  params[14] = 2.0;
  status = -1;
}
// Leaves its status argument alone, so whatever the caller sees afterwards was set by PRJCL1.
void fakeWriter(Text coverage, int32_t&, int32_t&, double&, double&, int32_t&, int32_t&,
                int32_t&, int32_t&, double&, int32_t&, double&, Text, int32_t&, std::span<double>,
                Text, int32_t&, double&, int32_t&, double&, int32_t&, int32_t&) {
  ++seen.writes;
  seen.coverage = Field::str(coverage);
}

// Keeps the arguments as fields because the calls write results back into them. Status starts at
// 77, a value neither call is expected to leave.
struct CallArgs {
  Chars<128> coverage{"ROADS"};
  int32_t nameKind = 1, flip = 2, quadrant = 1, projection = 3, zone = 0, units = 2, zunits = 0;
  int32_t spheroid = 0, densifyFlag = 0, generalizeFlag = 0, datum = 0, status = 77;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> params{};
  Chars<40> zname;
  Chars<80> format;
  void read() {
    PRJCL0(coverage, nameKind, flip, xshift, yshift, quadrant, projection, zone, units,
           unitsFactor, zunits, zunitsFactor, zname, spheroid, params, format, densifyFlag,
           densify, generalizeFlag, generalize, datum, status);
  }
  void write() {
    PRJCL1(coverage, nameKind, flip, xshift, yshift, quadrant, projection, zone, units,
           unitsFactor, zunits, zunitsFactor, zname, spheroid, params, format, densifyFlag,
           densify, generalizeFlag, generalize, datum, status);
  }
};

// With no routines registered, both calls still succeed: the read reports the unknown projection
// 45 and the write leaves the projection as it was.
TEST_F(ProjectionState, FileCallsWithoutCallBacks) {
  seen = {};
  CallArgs a;
  a.read();
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.projection, 45);
  a.projection = 3;
  // The read has already set 0, so the mark is put back before the write is checked.
  a.status = 77;
  a.write();
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.projection, 3);
  EXPECT_EQ(seen.reads + seen.writes, 0);
}

// Checks both directions through registered routines: the coverage name must reach the reader, and
// the values it sets must come back in the caller's fields.
TEST_F(ProjectionState, FileCallsReachRegisteredRoutines) {
  seen = {};
  CALL_SetProject<kProjectReader>(&fakeReader);
  CALL_SetProject<kProjectWriter>(&fakeWriter);
  CallArgs a;
  a.read();
  EXPECT_EQ(seen.reads, 1);
  EXPECT_EQ(seen.coverage, "ROADS");
  EXPECT_EQ(a.status, -1);
  EXPECT_EQ(a.projection, 1);
  EXPECT_EQ(a.zone, 13);
  EXPECT_EQ(a.params[14], 2.0);
  a.write();
  EXPECT_EQ(seen.writes, 1);
  EXPECT_EQ(a.status, 0);  // set before the call; the writer left it
}

// The equality rows sit on either side of the tolerance: 1.0 + 2.2e-16 is the next double after
// 1.0 and matches, while 1.0 + 1e-15 is several steps away and does not.
TEST_F(ProjectionState, SmallHelpers) {
  struct Row {
    double x, y;
    int32_t eq;
  } rows[] = {
      {0.0, 0.0, 1},      {1e-300, -1e-300, 0}, {1.0, 1.0 + 2.2e-16, 1},
      {1.0, 1.0 + 1e-15, 0}, {-5.0, -5.0, 1},   {-1.0, -1.0 - 2.2e-16, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(PRJREQ(r.x, r.y), r.eq) << r.x << " " << r.y;
  double a = 1.0;
  PRJR2D(a);
  EXPECT_EQ(a, 57.29577951308232);
  PRJD2R(a);
  // The product of the two rounded constants need not be exactly 1, so the way back gets a small
  // tolerance.
  EXPECT_NEAR(a, 1.0, 1e-15);
  int32_t sel = 9;
  PRJGDS(sel);
  EXPECT_EQ(sel, 0);
  PRJSDS(1);
  PRJGDS(sel);
  EXPECT_EQ(sel, 1);
  // Puts back the 0 that the fixture starts from.
  PRJSDS(0);
}

// The call names 2 as the current side, yet the values must land in side 1.
TEST_F(ProjectionState, Prjin1StoresSideOneAsGiven) {
  std::array<double, 15> p{};
  p[0] = 6378137.0;
  int32_t st = 5;
  PRJIN1(2, 1.0, 2.0, 3, 0, 0, 5, 0.0, 1, 0.0, Chars<40>("Z"), 4, p, Chars<80>("(A)"), 1, 3.0,
         0, 0.0, st);
  EXPECT_EQ(st, 0);
  int32_t cur = 0;
  PRJCUR(cur);
  EXPECT_EQ(cur, 2);
  const PrjSide& s = prjSide(1);
  EXPECT_EQ(s.units, 5);  // no DM conversion
  EXPECT_EQ(s.zone, 0);   // no zone rule
  EXPECT_EQ(s.format.str(), "(A)");
  EXPECT_EQ(s.params[0], 6378137.0);
  // PRJIN1 builds no matrix, so the forward matrix still holds the zeros of the fixture's reset.
  EXPECT_EQ(s.forward, Matrix{});
}
}  // namespace
