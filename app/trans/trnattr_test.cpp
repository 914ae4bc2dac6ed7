// Attribute-table steps of the TRANSFORM: the PAT across precisions with AREA and PERIMETER from
// the reference file and redefined items moved, the AAT with LENGTH remeasured, table copies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/trans/trnsteps.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using TrnAttr = FeatTest;

// The precision is a setting that outlasts the call, so it is put back to double for whatever the
// test creates next.
void makeCov(const std::string& cov, bool single) {
  int32_t st = 0;
  if (single) C32BIT(); else C64BIT();
  CCREAT(Field::of(cov), st);
  ASSERT_EQ(st, 0);
  CREIFT(Field::of(cov), st);
  C64BIT();
}
// An ordinary item leaves redef and start at 0 and follows the item before it. A redefined one
// passes redef 1 and the 1-based byte where it overlays the row.
void addItem(int32_t h, const char* name, int32_t type, int32_t width, int32_t out, int32_t dec, int32_t redef = 0,
             int32_t start = 0) {
  int32_t st = 0;
  TBLADI(h, redef, Field::of(name), Field::of(""), Field::of(""), type, width, out, dec, 4, 0, -1, -1, -1, -1, start,
         st);
  ASSERT_EQ(st, 0) << name;
}
// A missing item marks the test as failed but does not stop it; the caller then goes on with a
// default TblItem.
TblItem item(int32_t h, const char* name) {
  TblItem it;
  int32_t ex = 0;
  TBLEXI(h, Field::of(name), it, ex);
  EXPECT_EQ(ex, 1) << name;
  return it;
}
// TBLDEC fills a number and a text. This helper returns the number, the next one the text.
double num(int32_t h, const std::vector<char>& row, const char* name) {
  double v = 0;
  Chars<32> text;
  int32_t st = 0;
  TBLDEC(row, int32_t(row.size()), item(h, name), v, text, st);
  return v;
}
std::string chars(int32_t h, const std::vector<char>& row, const char* name) {
  double v = 0;
  Chars<32> text;
  int32_t st = 0;
  TBLDEC(row, int32_t(row.size()), item(h, name), v, text, st);
  return text.str();
}

// A PAT of three rows: AREA, PERIMETER (of the coverage's precision), IN# and IN-ID, NAME, and
// INIT redefined over NAME's first two characters.
void makePat(const std::string& cov, bool single) {
  int32_t h = 0, st = 0;
  TBLCAT(h, Field::of(cov), 1, Field::of(""), 0, st);
  ASSERT_EQ(st, 0);
  int32_t w = single ? 4 : 8;
  addItem(h, "AREA", kTblFloat, w, single ? 12 : 18, single ? 3 : 5);
  addItem(h, "PERIMETER", kTblFloat, w, single ? 12 : 18, single ? 3 : 5);
  addItem(h, (cov + "#").c_str(), kTblBin, 4, 5, -1);
  addItem(h, (cov + "-ID").c_str(), kTblBin, 4, 5, -1);
  addItem(h, "NAME", kTblChar, 8, 8, -1);
  // Two measures of w bytes and two 4-byte integers come before NAME, so NAME starts at byte 2 * w
  // + 9 counted from 1: 17 in single precision, 25 in double.
  addItem(h, "INIT", kTblChar, 2, 2, -1, 1, 2 * w + 9);
  const char* names[3] = {"ALPHA", "BRAVO", "CHARLIE"};
  // INIT lies inside NAME and adds no bytes, so the row is 24 bytes in single precision and 32 in
  // double.
  std::vector<char> row(std::size_t(2 * w + 16));
  for (int32_t r = 1; r <= 3; ++r) {
    std::fill(row.begin(), row.end(), 0);
    // The negative measures are markers: they match neither the reference file's values nor the 0
    // written without one, so a measure carried over from the input shows up in the tests.
    TBLENC(item(h, "AREA"), -1.0, Field::of(" "), 1, int32_t(row.size()), row, st);
    TBLENC(item(h, "PERIMETER"), -2.0, Field::of(" "), 1, int32_t(row.size()), row, st);
    TBLENC(item(h, (cov + "#").c_str()), r, Field::of(" "), 1, int32_t(row.size()), row, st);
    TBLENC(item(h, (cov + "-ID").c_str()), 10 * r, Field::of(" "), 1, int32_t(row.size()), row, st);
    TBLENC(item(h, "NAME"), 0, Field::of(names[r - 1]), 8, int32_t(row.size()), row, st);
    TBLPUT(h, r, row, st);
    ASSERT_EQ(st, 0);
  }
  TBLCLS(h);
}
// The reference file of the output: two polygons, AREA 100 r and PERIMETER 40 r.
void makePrf(const std::string& cov, bool single) {
  // The length must equal what copyPat computes for the output's precision, 8 * 1 + 12 = 20 or 8 *
  // 2 + 12 = 28.
  int32_t h = 0, st = 0, len = single ? 20 : 28;
  // Suffix number 12 is the one copyPat passes to ANAME, which is how it finds this file.
  ICREAT(h, Field::of(gvExpandName(cov, 12)), 128, len, st);
  ASSERT_EQ(st, 0);
  for (int32_t r = 1; r <= 2; ++r) {
    std::array<int32_t, 7> w{};
    // Index of the first integer after the measures: two floats fill words 0 and 1, two doubles
    // words 0 to 3. In double precision the last integer lands in word 6, the end of the array.
    int32_t at = single ? 2 : 4;
    if (single) {
      float f[2] = {100.0f * static_cast<float>(r), 40.0f * static_cast<float>(r)};
      std::memcpy(w.data(), f, sizeof f);
    } else {
      double d[2] = {100.0 * r, 40.0 * r};
      std::memcpy(w.data(), d, sizeof d);
    }
    w[std::size_t(at)] = r, w[std::size_t(at + 1)] = r - 1, w[std::size_t(at + 2)] = 0;
    IWRITE(h, w, len, r, st);
  }
  ICLOSE(h);
}

// Opens the PAT for reading and passes back its row count and row length. The caller closes the
// handle.
int32_t openPat(const std::string& cov, int32_t& count, int32_t& len) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix, name;
  TBLGAV(Field::of(cov), dir, user, prefix);
  TBLNAM(prefix, 1, name);
  int32_t h = 0, st = 0;
  TBLOPN(name, dir, user, 1, h, count, len, st);
  EXPECT_EQ(st, 0);
  return h;
}

// Runs TRNPAT over the four pairings of input and output precision, which covers both the plain
// row copy and the copy that moves the bytes behind the measures.
TEST_F(TrnAttr, PatAcrossPrecisionsTakesTheReferenceMeasuresAndMovesRedefinedItems) {
  struct Case {
    bool inSingle, outSingle;
    int32_t len, initStart;
  };
  // Row length and INIT's start depend on the output's precision alone: 2 * 4 + 16 = 24 and 17 for
  // single, 2 * 8 + 16 = 32 and 25 for double.
  const Case cases[] = {{true, true, 24, 17}, {true, false, 32, 25}, {false, true, 24, 17}, {false, false, 32, 25}};
  int n = 0;
  for (const Case& c : cases) {
    // The increment comes with the second name, so both names of a case carry the same number: I0
    // and O0, then I1 and O1.
    std::string in = std::string("I").append(std::to_string(n)), out = std::string("O").append(std::to_string(n++));
    SCOPED_TRACE(in);
    makeCov(in, c.inSingle);
    makeCov(out, c.outSingle);
    makePat(in, c.inSingle);
    makePrf(out, c.outSingle);
    // Starting from 9 makes a status that TRNPAT never set fail the check.
    int32_t st = 9;
    TRNPAT(Field::of(in), Field::of(out), st);
    ASSERT_EQ(st, 0);
    int32_t count = 0, len = 0;
    int32_t h = openPat(out, count, len);
    EXPECT_EQ(count, 2);  // the reference file has two polygons
    EXPECT_EQ(len, c.len);
    TblItem area = item(h, "AREA");
    EXPECT_EQ(area.width, c.outSingle ? 4 : 8);
    EXPECT_EQ(area.outWidth, c.outSingle ? 12 : 18);
    EXPECT_EQ(area.decimals, c.outSingle ? 3 : 5);
    EXPECT_EQ(item(h, "INIT").start, c.initStart);
    std::vector<char> row(static_cast<std::size_t>(len));
    // Row 2 tells the sources apart: 200 and 80 come from the reference file, while ID 20 and
    // BRAVO come from the input row.
    TBLGET(h, 2, row, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(num(h, row, "AREA"), 200.0);
    EXPECT_EQ(num(h, row, "PERIMETER"), 80.0);
    EXPECT_EQ(num(h, row, (out + "-ID").c_str()), 20.0);  // the coverage's items carry its name
    EXPECT_EQ(chars(h, row, "NAME"), "BRAVO");
    // Reads BR only if the redefined item moved with NAME. In the double to single case the old
    // start 25 would lie beyond the 24-byte row.
    EXPECT_EQ(chars(h, row, "INIT"), "BR");
    TBLCLS(h);
  }
}

// Covers the path without a reference file, then two of the failure codes of TRNPAT.
TEST_F(TrnAttr, PointTableWithoutPolygonsAndAMissingReferenceFile) {
  makeCov("PI", false);
  makeCov("PO", true);
  makePat("PI", false);
  int32_t st = 9;
  TRNXAT(Field::of("PI"), Field::of("PO"), st);
  ASSERT_EQ(st, 0);
  int32_t count = 0, len = 0;
  int32_t h = openPat("PO", count, len);
  // With no reference file to end the copy early, all three input rows arrive.
  EXPECT_EQ(count, 3);
  std::vector<char> row(static_cast<std::size_t>(len));
  TBLGET(h, 3, row, st);
  // The precisions differ here, so the input's -1 and -2 are not copied and the measures become 0.
  // With equal precisions the rows would have kept them.
  EXPECT_EQ(num(h, row, "AREA"), 0.0);
  EXPECT_EQ(num(h, row, "PERIMETER"), 0.0);
  EXPECT_EQ(chars(h, row, "NAME"), "CHARLIE");
  TBLCLS(h);
  TRNPAT(Field::of("PI"), Field::of("PO"), st);
  EXPECT_EQ(st, -3);  // no reference file in the output
  // This coverage gets no PAT, so the opening of the input table fails before the output is
  // touched.
  makeCov("EMPTY", false);
  TRNPAT(Field::of("EMPTY"), Field::of("PO"), st);
  EXPECT_EQ(st, -1);
}

// The second pass has no LENGTH item and checks that TRNAAT still copies the rows and ends with
// status 0.
TEST_F(TrnAttr, ArcTableLengthIsMeasuredOnTheOutputArcs) {
  for (bool withLength : {true, false}) {
    std::string in = withLength ? "AI" : "BI", out = withLength ? "AO" : "BO";
    makeCov(in, false);
    makeCov(out, false);
    int32_t h = 0, st = 0, rec = 0;
    TBLCAT(h, Field::of(in), 2, Field::of(""), 0, st);
    ASSERT_EQ(st, 0);
    addItem(h, "FNODE#", kTblBin, 4, 5, -1);
    if (withLength) addItem(h, "LENGTH", kTblFloat, 8, 18, 5);
    // FNODE# takes 4 bytes and LENGTH another 8.
    std::vector<char> row(withLength ? 12 : 4, 0);
    for (int32_t r = 1; r <= 2; ++r) {
      TBLENC(item(h, "FNODE#"), r, Field::of(" "), 1, int32_t(row.size()), row, st);
      // The stored 1.0 equals neither arc's true length, so a LENGTH that was merely copied would
      // fail.
      if (withLength) TBLENC(item(h, "LENGTH"), 1.0, Field::of(" "), 1, int32_t(row.size()), row, st);
      TBLPUT(h, r, row, st);
    }
    TBLCLS(h);
    // Arcs are written to the output alone. The expected lengths can therefore come from nowhere
    // else.
    ARCCRE(h, Field::of(out), 2, 1, st);
    ArcRecord a;
    // Two segments of 5 and 6 make 11; the second arc is a single diagonal of length sqrt(2).
    a.xy = {0, 0, 3, 4, 3, 10};
    ARCWT(h, rec, a);
    a.xy = {1, 1, 2, 2};
    ARCWT(h, rec, a);
    ARCCLS(h);
    TRNAAT(Field::of(in), Field::of(out), st);
    ASSERT_EQ(st, 0);
    Chars<128> dir;
    Chars<8> user;
    Chars<32> prefix, name;
    TBLGAV(Field::of(out), dir, user, prefix);
    TBLNAM(prefix, 2, name);
    int32_t count = 0, len = 0;
    TBLOPN(name, dir, user, 1, h, count, len, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(count, 2);
    TBLGET(h, 1, row, st);
    EXPECT_EQ(num(h, row, "FNODE#"), 1.0);
    if (withLength) {
      EXPECT_EQ(num(h, row, "LENGTH"), 11.0);
    }
    TBLGET(h, 2, row, st);
    EXPECT_EQ(num(h, row, "FNODE#"), 2.0);
    if (withLength) {
      EXPECT_EQ(num(h, row, "LENGTH"), std::sqrt(2.0));
    }
    TBLCLS(h);
  }
  int32_t st = 0;
  // The input table exists but the output coverage does not, so the opening of the arcs gives -1.
  TRNAAT(Field::of("AI"), Field::of("NOWHERE"), st);
  EXPECT_EQ(st, -1);
}

TEST_F(TrnAttr, OtherTablesAreCopiedUnderTheOutputPrefix) {
  makeCov("TI", false);
  makeCov("TO", false);
  makePat("TI", false);  // a feature-class table: left to TRNPAT
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of("TI"), dir, user, prefix);
  int32_t h = 0, st = 0;
  // A table under the coverage's prefix that belongs to no feature class, the kind TRNTBL is meant
  // to copy.
  TBLDEF(Field::of(prefix.str() + ".ACODE"), dir, user, 0, h, st);
  ASSERT_EQ(st, 0);
  addItem(h, "CODE", kTblChar, 4, 4, -1);
  std::vector<char> row{'A', 'B', 'C', 'D'};
  TBLPUT(h, 1, row, st);
  TBLCLS(h);
  TRNTBL(Field::of("TI"), Field::of("TO"), st);
  ASSERT_EQ(st, 0);
  Chars<32> oprefix;
  TBLGAV(Field::of("TO"), dir, user, oprefix);
  int32_t count = 0, len = 0;
  TBLOPN(Field::of(oprefix.str() + ".ACODE"), dir, user, 1, h, count, len, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 1);
  TBLCLS(h);
  // TBLEXF answers 0 for a table that exists, so -1 confirms that the PAT was passed over.
  TBLEXF(Field::of(oprefix.str() + ".PAT"), dir, user, st);
  EXPECT_EQ(st, -1);
  // a second copy cannot define the table again
  MessageCapture cap;
  TRNTBL(Field::of("TI"), Field::of("TO"), st);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(cap.has("Cannot create new tablo file")) << cap.text();
  // No node table was made for TI, so TRNNAT stops at its existence check.
  TRNNAT(Field::of("TI"), Field::of("TO"), st);
  EXPECT_EQ(st, -1);
}

// The annotation attribute table: built with a row per annotation (record number, id), then
// refreshed in place after the annotation grew; a subclass
// that cannot be made, or a table that cannot be written, ends with the messages.
TEST_F(TrnAttr, AnnotationTableIsBuiltAndRefreshed) {
  makeCov("TA", false);
  // Writes one annotation per id, either into a new subclass or, with fresh false, added to the
  // one that exists. ANNWT gives each its record number.
  auto annotate = [](std::vector<int32_t> ids, bool fresh) {
    int32_t h = 0, st = 0;
    if (fresh) ANNCRE(h, Field::of("TA"), Field::of("ROADS"), 1, 0, st);
    else ANNOPN(h, Field::of("TA"), Field::of("ROADS"), 2, 0, st);
    ASSERT_EQ(st, 0);
    for (int32_t id : ids) {
      AnnoRecord r;
      r.id = id;
      r.text = "T" + std::to_string(id);
      r.place = {1.0 * id, 2.0};
      int32_t recno = 0;
      ANNWT(h, recno, r);
    }
    ANNCLS(h);
  };
  annotate({11, 22, 33}, true);
  int32_t st = -1;
  BLDTAT(Field::of("TA"), Field::of("ROADS"), st);
  ASSERT_EQ(st, 0);
  // Reads the whole table back as pairs of record number and annotation id after checking the row
  // count. It shares st with the test body and overwrites it.
  auto rows = [&](int32_t want) {
    int32_t h = 0;
    TBLOAT(h, Field::of("TA"), 6, Field::of("ROADS"), 1, st);
    EXPECT_EQ(st, 0);
    int32_t count = 0;
    TBLREC(h, count);
    EXPECT_EQ(count, want);
    std::vector<std::array<double, 2>> out;
    std::vector<char> row(std::size_t(TBLINF(h, 2)));
    for (int32_t r = 1; r <= count; ++r) {
      TBLGET(h, r, row, st);
      out.push_back({num(h, row, "ROADS#"), num(h, row, "ROADS-ID")});
    }
    TBLCLS(h);
    return out;
  };
  EXPECT_EQ(rows(3), (std::vector<std::array<double, 2>>{{1, 11}, {2, 22}, {3, 33}}));
  // The table now exists, so the second BLDTAT reads and rewrites rows 1 to 3. Row 4 cannot be
  // read, which switches it to starting from a blank row and appending.
  annotate({44}, false);
  BLDTAT(Field::of("TA"), Field::of("ROADS"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rows(4), (std::vector<std::array<double, 2>>{{1, 11}, {2, 22}, {3, 33}, {4, 44}}));
  // No such coverage: the subclass cannot be made.
  MessageCapture cap;
  // BLDTAT reports this failure through errorC and does not return a status, so the call has to
  // run inside endCode.
  EXPECT_GE(endCode([&] { BLDTAT(Field::of("NOCOV"), Field::of("ROADS"), st); }), 0);
  EXPECT_TRUE(cap.has("Cannot create anno.ROADS for NOCOV")) << cap.text();
}
}  // namespace
