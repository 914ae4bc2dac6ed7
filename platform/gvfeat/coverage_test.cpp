// Coverages, arcs, labels, tics and boundaries written and read back through the library,
// and damaged files refused with a message.
#include <fstream>

#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Cov = FeatTest;

// Builds n vertices as one flat x,y list: x grows by 0.5 and y alternates, so zigzag(3) gives
// 0,-1.125, 0.5,1.25, 1,-1.125. These values are exact in binary, which lets the tests compare
// coordinates without a tolerance.
std::vector<double> zigzag(int n) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) xy.push_back(i * 0.5), xy.push_back((i % 2) ? 1.25 : -1.125);
  return xy;
}

TEST_F(Cov, CreateExistDelete) {
  int32_t st = 0, ex = 0;
  CEXIST(Field::of("ROADS"), ex);
  EXPECT_EQ(ex, 0);
  CCREAT(Field::of("ROADS"), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists("roads/dbltic.adf"));
  CEXIST(Field::of("ROADS"), ex);
  EXPECT_EQ(ex, 1);
  // The lower-case name means the same coverage as ROADS, whose directory is roads, so this second
  // create must fail with -1 and leave the first in place.
  CCREAT(Field::of("roads"), st);
  EXPECT_EQ(st, -1);
  CDELET(Field::of("ROADS"), st);
  EXPECT_EQ(st, 0);
  CEXIST(Field::of("ROADS"), ex);
  EXPECT_EQ(ex, 0);
  CDELET(Field::of("ROADS"), st);
  EXPECT_EQ(st, -1);
}

TEST_F(Cov, ArcsAndPointsReadBackExactly) {
  int32_t st = 0;
  COVCRE(Field::of("LINES"), st);
  ASSERT_EQ(st, 0);
  auto big = zigzag(500);
  PUTLIN(7, 500, big);
  std::vector<double> one{3.5, 4.5};
  PUTLIN(8, 1, one);
  // A count of 0 writes an arc without vertices; the array is passed just to fill the argument.
  PUTLIN(9, 0, one);
  std::array<double, 2> p{1234567.125, 7654321.0625};
  PUTPNT(11, p);
  // The angle comes before the scale here, while the label record read back below holds the scale
  // in box[0] and the angle in box[1].
  PUTLAB(12, 0, p, 30.0, 2.5);
  COVCLS(Field::of("LINES"));

  COVOPN(Field::of("LINES"), st);
  ASSERT_EQ(st, 0);
  // 2000 doubles hold 1000 vertices, twice what the longest arc here needs.
  std::vector<double> buf(2000);
  int32_t id = 0, n = 0;
  GETLIN(id, n, buf, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(id, 7);
  ASSERT_EQ(n, 500);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), buf.begin()));
  GETLIN(id, n, buf, st);
  EXPECT_EQ(n, 1);
  GETLIN(id, n, buf, st);
  EXPECT_EQ(st, 0);
  // An arc without vertices still takes a record: the status is 0 and the count 0, which callers
  // must tell apart from the end of the arcs, status -1.
  EXPECT_EQ(n, 0);
  GETLIN(id, n, buf, st);
  EXPECT_EQ(st, -1);
  std::array<double, 2> q{};
  GETPNT(id, q, st);
  EXPECT_EQ(id, 11);
  EXPECT_EQ(q, p);
  COVCLS(Field::of("LINES"));

  int32_t h = 0, rec = 0;
  LABOPN(h, Field::of("LINES"), 1, 1, st);
  LabelRecord l;
  LABRDR(h, 1, l, st);
  // A point written by PUTPNT has no extent, so both corners of its box are the point itself.
  EXPECT_EQ(l.box, (std::array<double, 4>{p[0], p[1], p[0], p[1]}));
  LABRDR(h, 2, l, st);
  EXPECT_EQ(l.id, 12);
  EXPECT_EQ(l.box[0], 2.5);  // scale
  EXPECT_EQ(l.box[1], 30.0); // angle
  // Two labels were written, so record 3 lies past the end and gives -1.
  LABRDR(h, 3, l, st);
  EXPECT_EQ(st, -1);
  LABCLS(h);
  (void)rec;
}

TEST_F(Cov, GetlinRefusesAnArcLargerThanTheBuffer) {
  int32_t st = 0;
  COVCRE(Field::of("C"), st);
  auto big = zigzag(20);
  PUTLIN(1, 20, big);
  COVCLS(Field::of("C"));
  COVOPN(Field::of("C"), st);
  // The arc's 20 vertices need 40 doubles and this holds 10, so GETLIN must give -3 and a message
  // instead of writing past the end.
  std::vector<double> small(10);
  int32_t id = 0, n = 0;
  MessageCapture cap;
  GETLIN(id, n, small, st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.has("exceeds the buffer"));
}

TEST_F(Cov, SinglePrecisionKeepsFourByteCoordinates) {
  // The precision is set before COVCRE because the coverage takes it when it is made.
  C32BIT();
  int32_t st = 0, type = 0;
  COVCRE(Field::of("S"), st);
  std::vector<double> xy{0.1, 0.2, 1.0, 2.0};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of("S"));
  // Back to double precision before reading, so the results below come from what the coverage
  // stored and not from the switch.
  C64BIT();
  CTYPE(Field::of("S"), type);
  EXPECT_EQ(type, 1);
  int32_t h = 0, rec = 0;
  ARCOPN(h, Field::of("S"), 1, 1, st);
  ArcRecord a;
  ARCRD(h, rec, a, st);
  // 0.1f widened to double is not equal to 0.1, so this holds only if the coordinate went through
  // four bytes.
  EXPECT_EQ(a.xy[0], static_cast<double>(0.1f));
  ARCCLS(h);
}

TEST_F(Cov, TicsBoundaryAndExtcov) {
  int32_t st = 0;
  COVCRE(Field::of("T"), st);
  std::vector<double> xy{0, 0, 10, 5};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of("T"));
  std::array<double, 4> box;
  BOXGET(Field::of("T"), box, st);
  EXPECT_EQ(st, 0);
  // An empty box has its minimum x above its maximum x; callers test for that order to see that no
  // boundary is set.
  EXPECT_GT(box[0], box[2]);  // not set yet: empty
  EXTCOV(Field::of("T"), 4, st);
  EXPECT_EQ(st, 0);
  BOXGET(Field::of("T"), box, st);
  EXPECT_EQ(box, (std::array<double, 4>{0, 0, 10, 5}));
  int32_t h = 0, rec = 0;
  TICOPN(h, Field::of("T"), 1, 1, st);
  TicRecord t;
  std::vector<std::array<double, 3>> got;
  while (TICRD(h, rec, t, st), st == 0) got.push_back({double(t.id), t.x, t.y});
  TICCLS(h);
  // The corner tics are numbered clockwise from the lower right: (10,0), (0,0), (0,5), (10,5).
  EXPECT_EQ(got, (std::vector<std::array<double, 3>>{{1, 10, 0}, {2, 0, 0}, {3, 0, 5}, {4, 10, 5}}));
  // A second EXTCOV keeps the tics and the boundary already set.
  std::array<double, 4> other{-1, -1, 1, 1};
  // This box is smaller than the arc's extent, so a boundary computed again by EXTCOV would show
  // as 0,0,10,5.
  BOXSET(Field::of("T"), other, st);
  EXTCOV(Field::of("T"), 4, st);
  BOXGET(Field::of("T"), box, st);
  EXPECT_EQ(box, other);
}

TEST_F(Cov, TicsWrittenAfterExtcovReplaceTheCornerTics) {
  int32_t st = 0, h = 0, n = 0;
  COVCRE(Field::of("B"), st);
  std::vector<double> xy{0, 0, 10, 5};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of("B"));
  EXTCOV(Field::of("B"), 4, st);
  TICOPN(h, Field::of("B"), 2, 1, st);
  ASSERT_EQ(st, 0);
  // Three tics take the place of the four that EXTCOV made, so a leftover corner tic would show as
  // a count of 4. Record 2 gets x = 2 * 1.0 and y = 2 * 2.0.
  for (int i = 1; i <= 3; ++i) TICWT(h, i, i * 1.0, i * 2.0, st);
  TICCLS(h);
  TICOPN(h, Field::of("B"), 1, 1, st);
  TICREC(h, n);
  EXPECT_EQ(n, 3);
  TicRecord t;
  TICRDR(h, 2, t, st);
  EXPECT_EQ(t.x, 2.0);
  TICCLS(h);
  // The coverage's TIC table follows the tic file.
  int32_t tb = 0, count = 0, len = 0;
  TBLOPN(Field::of("B.TIC"), Field::of("tablo"), Field::of("GAV"), 1, tb, count, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 3);
  TBLCLS(tb);
}

TEST_F(Cov, OldNamesWhenTheSwitchIsOff) {
  gvfeatSet83(false);
  int32_t st = 0, h = 0, ex = 0;
  COVCRE(Field::of("OLD"), st);
  std::vector<double> xy{0, 0, 1, 1};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of("OLD"));
  ANNCRE(h, Field::of("OLD"), Field::of("IGDS"), 1, 1, st);
  ANNCLS(h);
  for (const char* f : {"old/dbltic", "old/bnd", "old/arc", "old/igdstxt"})
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
  // The coverage keeps its own names when the switch is back on.
  gvfeatSet83(true);
  // COVCRE on a coverage that exists adds to it: the arc written next joins the first, hence the
  // count of 2 below.
  COVCRE(Field::of("OLD"), st);
  PUTLIN(2, 2, xy);
  COVCLS(Field::of("OLD"));
  EXPECT_FALSE(std::filesystem::exists("old/arc.adf"));
  ANNEXI(Field::of("OLD"), Field::of("igds"), ex);
  EXPECT_EQ(ex, 1);
  int32_t n = 0;
  ARCOPN(h, Field::of("OLD"), 1, 1, st);
  ARCREC(h, n);
  EXPECT_EQ(n, 2);
  ARCCLS(h);
}

TEST_F(Cov, BoxRoutines) {
  std::array<double, 4> b;
  BOXEMP(b);
  EXPECT_GT(b[0], b[2]);
  std::vector<double> xy{1, 2, -3, 4, 5, -6};
  // The points are (1,2), (-3,4) and (5,-6), so the box takes its minimum x from the second, its
  // maximum x and minimum y from the third and its maximum y from the second.
  BOXFD2(xy, 3, b);
  EXPECT_EQ(b, (std::array<double, 4>{-3, -6, 5, 4}));
  std::array<double, 4> e;
  BOXEMP(e);
  // Grows the second box to take in the first; an empty box adds nothing, so the result equals b.
  MAXBX2(b, e);
  EXPECT_EQ(e, b);
  std::array<double, 4> in{0, 0, 1, 1}, cross{4, 0, 6, 1}, out{10, 10, 11, 11};
  // The result is 0 for a box inside b, 1 for one that crosses its edge (x from 4 to 6 passes 5)
  // and 2 for one wholly apart.
  EXPECT_EQ(BOXCMP(b, in), 0);
  EXPECT_EQ(BOXCMP(b, cross), 1);
  EXPECT_EQ(BOXCMP(b, out), 2);
}

TEST_F(Cov, DamagedArcFilesAreRefused) {
  int32_t st = 0;
  COVCRE(Field::of("D"), st);
  auto big = zigzag(50);
  PUTLIN(1, 50, big);
  PUTLIN(2, 50, big);
  COVCLS(Field::of("D"));
  auto size = std::filesystem::file_size("d/arc.adf");
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"truncated", [&] { std::filesystem::resize_file("d/arc.adf", size - 9); }},
      {"count too large",
       [&] {
         std::fstream f("d/arc.adf", std::ios::in | std::ios::out | std::ios::binary);
         // Changes a byte of the arc count, making it claim more than the two arcs written.
         f.seekp(20);
         char c = 3;
         f.write(&c, 1);
       }},
      {"vertex count too large",
       [&] {
         std::fstream f("d/arc.adf", std::ios::in | std::ios::out | std::ios::binary);
         // Offset 48 falls in an arc's vertex count; the arc was written with 50 vertices and the
         // changed byte makes it claim more.
         f.seekp(24 + 4 + 20);
         char c = 99;
         f.write(&c, 1);
       }},
  };
  // The undamaged bytes are kept and written back before each case, so one case's damage does not
  // carry into the next.
  std::vector<char> keep(size);
  { std::ifstream f("d/arc.adf", std::ios::binary); f.read(keep.data(), static_cast<std::streamsize>(size)); }
  for (const auto& c : cases) {
    { std::ofstream f("d/arc.adf", std::ios::binary | std::ios::trunc); f.write(keep.data(), static_cast<std::streamsize>(size)); }
    c.damage();
    MessageCapture cap;
    int32_t h = 0, rec = 0;
    ArcRecord a;
    ARCOPN(h, Field::of("D"), 1, 1, st);
    // Damage may be found at the open or at the first read; st holds the status of whichever call
    // ran last, and both must give -2.
    if (st == 0) {
      ARCRD(h, rec, a, st);
      ARCCLS(h);
    }
    EXPECT_EQ(st, -2) << c.what;
    EXPECT_TRUE(cap.has("is damaged")) << c.what;
  }
}

TEST_F(Cov, AFailedCommandLeavesNoHalfWrittenFile) {
  int32_t st = 0;
  COVCRE(Field::of("H"), st);
  std::vector<double> xy{0, 0, 1, 1};
  PUTLIN(1, 2, xy);
  // The command ends without COVCLS: nothing of the arc is on disk and the files still read.
  gvfeatReset();
  int32_t h = 0, ex = 0;
  ARCOPN(h, Field::of("H"), 1, 1, st);
  // The arc file was never put in place, so the open fails with -1, yet the coverage itself still
  // exists.
  EXPECT_EQ(st, -1);
  CEXIST(Field::of("H"), ex);
  EXPECT_EQ(ex, 1);
  for (auto& e : std::filesystem::directory_iterator("h"))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos);
}

TEST_F(Cov, TheEndWritesAfterANormalEndAndDropsAfterAnError) {
  struct Case {
    int32_t status;
    // The arc count expected after the end, or the status of ARCOPN when the arc file must be
    // missing.
    int32_t arcs;
  } cases[] = {{1, 1}, {3, -1}};
  for (const auto& c : cases) {
    int32_t st = 0;
    // Clears what the previous case left; in the first case there is nothing to delete, and COVCRE
    // then sets st anew.
    CDELET(Field::of("E"), st);
    COVCRE(Field::of("E"), st);
    std::vector<double> xy{0, 0, 1, 1};
    PUTLIN(1, 2, xy);
    gvfeatEndStatus(c.status);
    gvfeatEnd();
    int32_t h = 0, n = -1;
    ARCOPN(h, Field::of("E"), 1, 1, st);
    if (st == 0) ARCREC(h, n), ARCCLS(h);
    EXPECT_EQ(st == 0 ? n : st, c.arcs) << c.status;
  }
}

TEST_F(Cov, AnnotationWithOneAndTwoPlacementPoints) {
  int32_t st = 0, h = 0, rec = 0;
  CCREAT(Field::of("A"), st);
  ANNCRE(h, Field::of("A"), Field::of("IGDS"), 1, 1, st);
  ASSERT_EQ(st, 0);
  AnnoRecord one;
  one.id = 5, one.text = "MAIN ST", one.place = {1, 2}, one.size = {2.5, 2.5, 0};
  AnnoRecord two = one;
  // The places are flat x,y pairs, so four numbers are two points; text and size stay as copied
  // from the first record.
  two.id = 6, two.kind = 3, two.place = {1, 2, 3, 4}, two.narrow = -1, two.arrows = {9, 9};
  ANNWT(h, rec, one);
  EXPECT_EQ(rec, 1);
  ANNWT(h, rec, two);
  EXPECT_EQ(rec, 2);
  ANNCLS(h);
  ANNOPN(h, Field::of("A"), Field::of("igds"), 1, 1, st);
  ASSERT_EQ(st, 0);
  AnnoRecord r;
  ANNRD(h, rec, r, st);
  EXPECT_EQ(r.text, "MAIN ST");
  EXPECT_EQ(r.nplace(), 1);
  ANNRD(h, rec, r, st);
  EXPECT_EQ(r.nplace(), 2);
  EXPECT_EQ(r.narrow, -1);
  EXPECT_EQ(r.arrows, (std::vector<double>{9, 9}));
  std::array<double, 4> x{}, y{};
  int32_t n = 0;
  ANNGLN(r, n, x, y);
  EXPECT_EQ(n, 2);
  // ANNGLN splits the pairs 1,2 and 3,4 into x = 1,3 and y = 2,4.
  EXPECT_EQ(y[1], 4);
  ANNCLS(h);
}

TEST_F(Cov, SplineAndGenarc) {
  // 1000 doubles match the limit of 500 points passed to the calls below.
  std::vector<double> ctl{0, 0, 10, 10, 20, 0}, out(1000);
  int32_t n = 0, st = 0;
  SPLINE(3, ctl, 1.0, 500, n, out, st);
  EXPECT_EQ(st, 0);
  // Points one unit apart over x from 0 to 20 make 20 steps and 21 points; point k has its x at
  // out[2 * k], so point 10 is at the middle vertex's x.
  EXPECT_EQ(n, 21);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2 * 10], 10);
  EXPECT_EQ(out[2 * 20], 20);
  // A step of 0.002 over the same span needs about 10,000 points, beyond the limit of 500, and
  // SPLINE answers -1.
  SPLINE(3, ctl, 0.002, 500, n, out, st);
  EXPECT_EQ(st, -1);
  // One control point gives no curve, which has its own status, 1.
  SPLINE(1, ctl, 1.0, 500, n, out, st);
  EXPECT_EQ(st, 1);
  GENARC(0.0, 3.14159265358979, 1.0, 5.0, 5.0, 0.1, 500, n, out, st);
  EXPECT_EQ(st, 0);
  // Half a circle of radius 1 is 3.14 long; at 0.1 that takes 32 steps, hence 33 points, running
  // from x = 5 + 1 to x = 5 - 1.
  EXPECT_EQ(n, 33);
  EXPECT_NEAR(out[0], 6.0, 1e-12);
  EXPECT_NEAR(out[2 * (n - 1)], 4.0, 1e-12);
  GENARC(0.0, 6.283185307179622, 100.0, 0, 0, 0.01, 500, n, out, st);
  // The full circle needs more points than the limit at this spacing; the count stops at 500,
  // unlike SPLINE, which refuses.
  EXPECT_EQ(n, 500);
}
}  // namespace
