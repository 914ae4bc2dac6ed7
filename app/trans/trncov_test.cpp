// The TRANSFORM driver: tic matching, the choice of transformation, the report, and a coverage
// moved through the steps.
#include "app/trans/trncov.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "general/trnsys/trnsys.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
struct Tic {
  int32_t id;
  double x, y;
};

// Gives each test two coverages, IN and OUT, with tic files ready to be filled. The fitted
// transformation outlives a call to TRNCOV, so TearDown resets it to keep one test from
// influencing the next.
class Trncov : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    int32_t st = 0;
    for (const char* c : {"IN", "OUT"}) {
      CCREAT(Field::of(c), st);
      CREIFT(Field::of(c), st);
    }
  }
  void TearDown() override {
    trnReset();
    FeatTest::TearDown();
  }
  void tics(const char* cov, const std::vector<Tic>& t) {
    int32_t h = 0, st = 0;
    TICOPN(h, Field::of(cov), 2, 1, st);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(st, 0);
    for (const Tic& k : t) TICWT(h, k.id, k.x, k.y, st);
    TICCLS(h);
  }
  // Input tics at the corners of a 10 by 10 square and their images under f.
  template <class F>
  void square(F f) {
    // Four corners are enough for every transformation type, the projective one included. Each
    // output tic keeps the id of its input tic, which is what the matching pairs on.
    std::vector<Tic> in = {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}}, out;
    for (const Tic& t : in) {
      auto [x, y] = f(t.x, t.y);
      out.push_back({t.id, x, y});
    }
    tics("IN", in);
    tics("OUT", out);
  }
  // Runs the whole command from IN to OUT and returns the message texts without their severities.
  // They are copied out because the capture ends with this function.
  std::vector<std::string> run(int32_t type) {
    MessageCapture mc;
    std::vector<int32_t> work(32000);
    TRNCOV(Field::of("IN"), Field::of("OUT"), type, 32000, work);
    std::vector<std::string> lines;
    for (auto& [sev, text] : mc.lines()) lines.push_back(text);
    return lines;
  }
  // Compares whole lines, so the padding blanks at the end of a report line count.
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
};

// Scales of 2 and 3 with a shift make each coefficient recognizable in the report, and show that X
// and Y are not swapped.
TEST_F(Trncov, AffineReportAndTransformedArcs) {
  square([](double x, double y) { return std::pair{2 * x + 1000, 3 * y + 2000}; });
  int32_t h = 0, n = 0, st = 0;
  ARCCRE(h, Field::of("IN"), 1, 1, st);
  ARCWT(h, n, ArcRecord{1, 0, 0, 0, 0, {0, 0, 5, 5}});
  ARCCLS(h);
  auto lines = run(1);
  // A single blank sent as a message is captured as an empty line. The list covers the heading and
  // the first tic, 15 lines in all.
  std::vector<std::string> want = {
      "",
      "Scale (X,Y) = (2.000,3.000)  Skew (degrees) = (0.000)",
      "Rotation (degrees) = (0)  Translation = (1000.000,2000.000)",
      "RMS Error (input,output) = (0.000,0.000)",
      "",
      "Affine  X = Ax + By + C",
      "        Y = Dx + Ey + F",
      "  A = 2.000              B = 0.000              C = 1000.000        ",
      "  D = 0.000              E = 3.000              F = 2000.000        ",
      "",
      "tic id         input  x         input  y",
      "               output x         output y          x error          y error",
      "------ ---------------- ---------------- ---------------- ----------------",
      "1      0.000            0.000           ",
      "       1000.000         2000.000         0.000            0.000           ",
  };
  ASSERT_GE(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
  EXPECT_EQ(lines.size(), want.size() + 6);  // three more tics of two lines
  ARCOPN(h, Field::of("OUT"), 1, 1, st);
  ArcRecord a;
  ARCRDR(h, 1, a, st);
  // The vertex (5, 5) becomes 2 * 5 + 1000 = 1010 and 3 * 5 + 2000 = 2015.
  EXPECT_EQ(a.xy, (std::vector<double>{1000, 2000, 1010, 2015}));
  ARCCLS(h);
}

TEST_F(Trncov, TwoTicsUseTheSimilarity) {
  // Tic 7 exists only in the input and tic 9 only in the output, which leaves two pairs. The input
  // distance of 10 along x becomes 20 along y: scale 2 and a rotation of 90 degrees.
  tics("IN", {{1, 0, 0}, {2, 10, 0}, {7, 3, 3}});
  tics("OUT", {{1, 100, 100}, {2, 100, 120}, {9, 5, 5}});  // a quarter turn, scale 2
  // Both an affine and a projective request must give way to the similarity when only two tics
  // match.
  for (int32_t type : {1, 2}) {
    auto lines = run(type);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Using 2D similarity transformation");
    EXPECT_TRUE(has(lines, "Scale (X,Y) = (2.000,2.000)"));
    EXPECT_TRUE(has(lines, "Rotation (degrees) = (90)  Translation = (100.000,100.000)"));
    EXPECT_TRUE(has(lines, "Similarity  X =  Ax + By + C"));
    EXPECT_TRUE(has(lines, "            Y = -Bx + Ay + F"));
    EXPECT_FALSE(has(lines, "7      3.000            3.000           "));  // no partner
  }
}

TEST_F(Trncov, ProjectiveReport) {
  // The denominator is 1, 1.1, 1.3 and 1.2 at the four corners, so no tic comes near a division by
  // zero. Four tics give eight equations for eight coefficients, and the fit returns the numbers
  // written here.
  square([](double x, double y) {
    double w = 0.01 * x + 0.02 * y + 1;
    return std::pair{(2 * x + y + 5) / w, (x + 3 * y + 7) / w};
  });
  auto lines = run(2);
  EXPECT_TRUE(has(lines, "2D Projective  X = (Ax + By + C) / (Gx + Hy + 1)"));
  EXPECT_TRUE(has(lines, "               Y = (Dx + Ey + F) / (Gx + Hy + 1)"));
  EXPECT_TRUE(has(lines, "  A = 2.000              B = 1.000              C = 5.000           "));
  EXPECT_TRUE(has(lines, "  G = 0.010              H = 0.020           "));
  // Only the start of the line is checked, as the figure itself is an approximation.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("Approximate scale = "); }));
}

// Mirroring gives a Y axis angle of 180 degrees. The report must turn that into a scale of -1 and
// a skew of 0, and print the zero values without a minus sign.
TEST_F(Trncov, ReflectionInYIsReported) {
  square([](double x, double y) { return std::pair{x, -y}; });
  auto lines = run(1);
  EXPECT_TRUE(has(lines, "Scale (X,Y) = (1.000,-1.000)  Skew (degrees) = (0.000)"));
  EXPECT_TRUE(has(lines, "  *** Negative Y scaling indicates reflection around X axis. ***"));
  EXPECT_TRUE(has(lines, "Rotation (degrees) = (0)  Translation = (0.000,0.000)"));
}

// The cases are one shared tic, two tics on each side with no id in common, and three shared tics
// for a projective request. The second shows that matched pairs count, not tics in the files.
TEST_F(Trncov, TooFewTicsEndTheCommand) {
  struct Case {
    std::vector<Tic> in, out;
    int32_t type;
    const char* text;
  } cases[] = {
      {{{1, 0, 0}}, {{1, 5, 5}}, 1, "Not Enough Tics to Determine Transformation."},
      {{{1, 0, 0}, {2, 1, 0}}, {{3, 5, 5}, {4, 6, 6}}, 1, "Not Enough Tics to Determine Transformation."},
      {{{1, 0, 0}, {2, 1, 0}, {3, 0, 1}}, {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}}, 2,
       "At least four points are necessary to perform a projective transformation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tics("IN", c.in);
    tics("OUT", c.out);
    MessageCapture mc;
    std::vector<int32_t> work(32000);
    // Any result but -1 is taken to mean that the command ended instead of returning.
    EXPECT_NE(endCode([&] { TRNCOV(Field::of("IN"), Field::of("OUT"), c.type, 32000, work); }), -1);
    EXPECT_TRUE(mc.has(c.text)) << mc.text();
  }
  MessageCapture mc;
  std::vector<int32_t> work(32000);
  // The fixture never creates NONE. It stands first as input, then as output beside a usable
  // input, so each open failure yields its own message.
  EXPECT_NE(endCode([&] { TRNCOV(Field::of("NONE"), Field::of("OUT"), 1, 32000, work); }), -1);
  EXPECT_TRUE(mc.has("Cannot Open Input TIC File."));
  EXPECT_NE(endCode([&] { TRNCOV(Field::of("IN"), Field::of("NONE"), 1, 32000, work); }), -1);
  EXPECT_TRUE(mc.has("Cannot Find Output TIC File."));
}

TEST_F(Trncov, TicMatchingTakesTheFirstFiveHundredAndPairsById) {
  std::vector<Tic> in, out;
  // Ids 1 to 500 fill the slots and 501 to 600 are never read into them, so output tic 550 finds
  // no partner.
  for (int32_t i = 1; i <= 600; ++i) in.push_back({i, double(i), 0});
  in.push_back({5, 99, 99});  // a second tic 5 never gets a partner
  out.push_back({3, 30, 0});
  out.push_back({3, 31, 1});  // a later output tic of the same id wins
  out.push_back({550, 1, 1});  // beyond the first 500 input tics
  out.push_back({5, 50, 0});
  out.push_back({9999, 0, 0});
  tics("IN", in);
  tics("OUT", out);
  std::vector<int32_t> ids(500);
  std::vector<double> pin(1000), pout(1000);
  int32_t n = 0, st = 0;
  TICMCH(Field::of("IN"), Field::of("OUT"), ids, pin, pout, 500, n, st);
  ASSERT_EQ(st, 0);
  // Ids 3 and 5 remain, moved down from slots 2 and 4 to slots 0 and 1.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(pout[0], 31);
  EXPECT_EQ(ids[1], 5);
  // Index 2 is the x of the second kept tic. It is 5, from the first input tic 5, and not 99 from
  // the later one.
  EXPECT_EQ(pin[2], 5);
  MessageCapture mc;
  // A limit of 0 must end the command before either tic file is opened.
  EXPECT_NE(endCode([&] { TICMCH(Field::of("IN"), Field::of("OUT"), ids, pin, pout, 0, n, st); }), -1);
  EXPECT_TRUE(mc.has("BAD LP (TICMCH)"));
}
}  // namespace

namespace {
// Items are four bytes long, so AREA and PERIMETER, added first, fill bytes 0 to 7 of a row. The
// region check further down reads them from there.
void addItems(int32_t h, const std::vector<std::pair<const char*, int32_t>>& items) {
  int32_t st = 0;
  for (auto [name, type] : items)
    TBLADI(h, 0, Field::of(name), Field::of(""), Field::of(""), type, 4, type == kTblFloat ? 12 : 8,
           type == kTblFloat ? 3 : -1, 4, 0, -1, -1, -1, -1, 0, st);
}

// Polygons A and B side by side in one region: after the move the polygons are rebuilt and the
// region's boundary and area follow the new coordinates.
TEST_F(Trncov, PolygonsAndRegionsAreRebuilt) {
  square([](double x, double y) { return std::pair{2 * x, 3 * y}; });
  int32_t h = 0, n = 0, st = 0;
  ARCCRE(h, Field::of("IN"), 1, 1, st);
  // Arc 1 is the edge at x = 1 between polygon 2 on its left and polygon 3 on its right. Arcs 2
  // and 3 go round the rest of each square, with polygon 1, the outside, on their right.
  ARCWT(h, n, ArcRecord{1, 2, 5, 2, 3, {1, 0, 1, 1}});
  ARCWT(h, n, ArcRecord{2, 5, 2, 2, 1, {1, 1, 0, 1, 0, 0, 1, 0}});
  ARCWT(h, n, ArcRecord{3, 2, 5, 3, 1, {1, 0, 2, 0, 2, 1, 1, 1}});
  ARCCLS(h);
  LABCRE(h, Field::of("IN"), 1, 1, st);
  LABWT(h, n, LabelRecord{10, 2, 0.5, 0.5, {0.5, 0.5, 0.5, 0.5}});
  LABWT(h, n, LabelRecord{20, 3, 1.5, 0.5, {1.5, 0.5, 1.5, 0.5}});
  LABCLS(h);
  PALCRE(h, Field::of("IN"), 1, 1, st);
  // One list for each polygon, in number order: the outside with arcs 2 and 3, A with arcs 2 and
  // 1, B with arcs 1 and 3. The third number of an entry is the polygon across that arc.
  for (auto e : std::vector<std::vector<PalEntry>>{{{-2, 1, 2}, {-3, 2, 3}}, {{-2, 2, 1}, {-1, 5, 3}}, {{1, 2, 2}, {-3, 5, 1}}}) {
    PalRecord p;
    p.count = static_cast<int32_t>(e.size());
    p.entries = e;
    PALWT(h, n, p);
  }
  PALCLS(h);
  TBLCAT(h, Field::of("IN"), 1, Field::of(""), 0, st);
  ASSERT_EQ(st, 0);
  addItems(h, {{"AREA", kTblFloat}, {"PERIMETER", kTblFloat}, {"IN#", kTblBin}, {"IN-ID", kTblBin}});
  TBLCLS(h);
  RXPCRE(h, Field::of("IN"), Field::of("ZONE"), 1, st);
  // Both polygons belong to one region, written here as 7. After the move the region is expected
  // to be number 1.
  RXPWT(h, RxpRecord{7, 2}, 1, st);
  RXPWT(h, RxpRecord{7, 3}, 2, st);
  RXPCLS(h);
  TBLCAT(h, Field::of("IN"), 11, Field::of("ZONE"), 0, st);
  addItems(h, {{"AREA", kTblFloat}, {"PERIMETER", kTblFloat}, {"ZONE#", kTblBin}, {"ZONE-ID", kTblBin}});
  TBLCLS(h);

  run(1);
  int32_t poly = 0;
  PALEXI(Field::of("OUT"), poly);
  EXPECT_EQ(poly, 1);
  RXPOPN(h, Field::of("OUT"), Field::of("ZONE"), 1, st);
  ASSERT_EQ(st, 0);
  RxpRecord r;
  RXPRD(h, r, 2, st);
  EXPECT_EQ(r.region, 1);
  RXPCLS(h);
  TBLOAT(h, Field::of("OUT"), 11, Field::of("ZONE"), 1, st);
  ASSERT_EQ(st, 0);
  char row[16];
  TBLGET(h, 1, row, st);
  float ap[2];
  // The row is raw bytes, so the two floats are copied out instead of being read through a cast
  // pointer.
  std::memcpy(ap, row, 8);
  EXPECT_FLOAT_EQ(ap[0], 12);  // two unit squares scaled by 2 and 3
  // The region is 2 by 1 before the move and 4 by 3 after it. Its perimeter of 14 leaves out the
  // edge shared by the two polygons.
  EXPECT_FLOAT_EQ(ap[1], 2 * (4 + 3));
  TBLCLS(h);
}

TEST_F(Trncov, AnEmptyBoxIsCopiedUnchanged) {
  square([](double x, double y) { return std::pair{x + 5, y}; });
  // The minimum of 1 lies above the maximum of 0. Had the corners been moved by the shift of 5 in
  // x, the result would be 6, 1, 5, 0.
  std::array<double, 4> box{1, 1, 0, 0};
  int32_t st = 0;
  BOXSET(Field::of("IN"), box, st);
  run(1);
  std::array<double, 4> out{};
  BOXGET(Field::of("OUT"), out, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out, box);
}
}  // namespace
