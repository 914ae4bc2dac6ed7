// The builder's encodings against values worked out by hand from the file format.
#include "tests/igds/dgnbuild.h"

#include <gtest/gtest.h>

using namespace dgnfix;

// In the first VAX word the exponent is biased by 128 and the mantissa lies in 0.5 to 1 with its
// top bit implied: 3.0 is 0.75 * 2^2, so exponent 130 gives 0x4100 and the remaining 0.25 gives
// 0x40.
TEST(DgnBuild, VaxNumbersRadix50AndCharacters) {
  struct Case {
    double v;
    Words w;
  } cases[] = {
      {0.0, {0, 0, 0, 0}},
      {1.0, {0x4080, 0, 0, 0}},
      {-1.0, {0xC080, 0, 0, 0}},
      {0.5, {0x4000, 0, 0, 0}},
      {3.0, {0x4140, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Words w;
    putVax(w, c.v);
    EXPECT_EQ(w, c.w) << c.v;
  }
  EXPECT_EQ(rad50("A", 1), Words{1600});
  // Letters count from A = 1, so O, A, K are 15, 1, 11; the unused second word stays 0.
  EXPECT_EQ(rad50("OAK", 2), (Words{15 * 1600 + 1 * 40 + 11, 0}));
  EXPECT_EQ(chars("ABC"), (Words{0x4241, 0x0043}));
  Words p;
  put32(p, -2);
  EXPECT_EQ(p, (Words{0xFFFF, 0xFFFE}));
}

TEST(DgnBuild, ElementHeaderWordsAndComplexCounts) {
  DesignFile f;
  Element l = f.line({100, 200}, {300, 50}).lv(5).symb(3, 2, 1).group(7).cls(2);
  Words w = f.encode(l);
  ASSERT_EQ(w.size(), 26u);
  EXPECT_EQ(w[0], (3 << 8) | 5);
  // Words to follow leaves out the first two words: 26 - 2.
  EXPECT_EQ(w[1], 24);
  EXPECT_EQ(w[2], 0x8000);  // x low 100 biased, high word first
  EXPECT_EQ(w[3], 100);
  EXPECT_EQ(w[6], 0);  // z words stay 0 in 2-D
  EXPECT_EQ(w[14], 7);
  EXPECT_EQ(w[15], 10);  // linkages would start at word 27
  EXPECT_EQ(w[16], 2);
  EXPECT_EQ(w[17], (3 << 8) | (2 << 3) | 1);

  Element c = f.cell("OAK", {0, 0}, {f.line({0, 0}, {10, 10}), f.line({0, 10}, {10, 0})});
  Words cw = f.encode(c);
  ASSERT_EQ(cw.size(), 46u + 2 * 26);
  // The description count starts after word 19: 27 words left of the header plus two lines of 26.
  EXPECT_EQ(cw[18], 46 - 19 + 52);
  EXPECT_EQ(cw[46] & 0x80, 0x80) << "components carry the complex bit";
  c.overstate(5);
  EXPECT_EQ(f.encode(c)[18], 46 - 19 + 52 + 5);

  Element linked = f.line({0, 0}, {1, 1}).link({0x1002, 0x1234, 0, 0});
  Words lw = f.encode(linked);
  EXPECT_EQ(lw.size(), 30u);
  EXPECT_EQ(lw[16] & 0x0800, 0x0800);
  // The index still points past the 26-word body, so appended linkages change the size but not
  // this word.
  EXPECT_EQ(lw[15], 10);
}

TEST(DgnBuild, FileEndsWithEndWordInWholeBlocks) {
  DesignFile f(true);
  f.add(f.header(Units{})).add(f.line({0, 0, 0}, {1, 1, 1}));
  Words w = f.words();
  EXPECT_EQ(w.size() % 256, 0u);
  EXPECT_EQ(w[0], 0x09C8);
  EXPECT_EQ(w[1], 766);
  // The header fills words 1 to 768 and the 3-D line takes 30, so the end word follows directly.
  EXPECT_EQ(w[768 + 30], 0xFFFF);
  EXPECT_EQ(f.positions(), (std::vector<int32_t>{1, 769}));
}

TEST(DgnBuild, SeedFileHoldsTheNonGraphicElements) {
  DesignFile f;
  f.seed(Units{});
  Words w = f.words();
  std::vector<int> types;
  // Positions are 1-based, and the mask drops the deleted bit above the type.
  for (int32_t p : f.positions()) types.push_back((w[std::size_t(p - 1)] >> 8) & 0x7F);
  EXPECT_EQ(types, (std::vector<int>{9, 8, 10, 5}));
}

TEST(DgnBuild, LibraryCellKeepsItsNameInWords17And18) {
  DesignFile f;
  Element c = f.libraryCell("OAK", {f.line({0, 0}, {10, 10})}).symb(5, 1, 0).properties(0x40);
  Words w = f.encode(c);
  EXPECT_EQ((w[0] >> 8) & 0x7F, 1);
  EXPECT_EQ(w[16], rad50("OAK", 2)[0]);
  EXPECT_EQ(w[17], 0);
  EXPECT_EQ(w[18], 46 - 19 + 26);
  // The name occupies words 17-18, so properties and symbology move to words 20 and 21.
  EXPECT_EQ(w[19], 0x4000);            // properties word
  EXPECT_EQ(w[20], (5 << 8) | (1 << 3));  // symbology word
}
