// The element reader on design files made by the builder: header fields, units, ranges,
// cells and complex elements, deleted elements, invalid counts and damaged files.
#include <gtest/gtest.h>

#include "app/igdscore/igdscore.h"
#include "platform/gvbase/wordfile.h"
#include "tests/igds/dgnbuild.h"
#include "tests/support/gavtest.h"

using namespace dgnfix;

namespace {
// Gives 10 * 100 = 1000 UORs per master unit and a non-zero origin, so x = 2000 reads back as
// (2000 - 1000) / 1000 = 1.0. Leaving out either the origin or the scale would change that result.
dgnfix::Units units1000() {
  Units u;
  u.subPerMaster = 10;
  u.uorPerSub = 100;
  u.masterName = "FT";
  u.originX = 1000;
  u.originY = 2000;
  u.originZ = 5;
  return u;
}

// Opens a design file and starts the reader on it.
class Reader {
 public:
  // Writes the file, then prepares the global reader for it. The reset must come before dim2 and
  // symbol are set, because it puts back 2D and symbol 0; it also empties the read-ahead window,
  // so no words of an earlier file are served. With symbol true, the components of a cell are
  // returned as elements instead of being skipped.
  Reader(const DesignFile& f, const std::string& leaf, bool symbol = false, bool pad = true) {
    path_ = scratchDir("igdsread") + "/" + leaf;
    f.write(path_, pad);
    igdsrd.reset();
    igdsrd.dim2 = f.threeD() ? 0 : 1;
    igdsrd.symbol = symbol ? 1 : 0;
    int32_t status = 0;
    MOPEN(unit_, Field::of(path_), 1, status);
    // A non-fatal check, since the fatal gtest assertions return from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(status, 0);
  }
  // Closes the unit so that a later reader in the same test can write and open the same path
  // again.
  ~Reader() { MCLOSE(unit_); }
  int32_t next() {
    int32_t status = 99;
    IGDSELM(unit_, status);
    return status;
  }
  // The types read until the end word or a failure, and the final status.
  std::vector<int32_t> types(int32_t& status) {
    // The status of the read that ended the loop stays in the caller's variable: 1 for the end
    // word, anything else for a failure. The element that failed is not in the list.
    std::vector<int32_t> t;
    while ((status = next()) == 0) t.push_back(igdsrd.type);
    return t;
  }
  int32_t unit() const { return unit_; }

 private:
  std::string path_;
  int32_t unit_ = 0;
};
}  // namespace

TEST(IgdsReader, TwoDimensionalElementsDecode) {
  DesignFile f;
  f.add(f.header(units1000()));
  f.add(f.line({2000, 3000}, {4000, 2000}).lv(5).symb(3, 2, 1).group(7).cls(2).properties(0x40));
  f.add(f.text({1000, 2000}, "ABC", 1000, 0).lv(9));
  Reader r(f, "two.dgn");
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.type, 9);
  EXPECT_EQ(igdsrd.subPerMaster, 10);
  EXPECT_EQ(igdsrd.uorPerSub, 100);
  EXPECT_EQ(igdsrd.uorPerMaster, 1000);
  EXPECT_EQ(igdsrd.masterName.str(), "FT");
  EXPECT_EQ(igdsrd.orgx, 1000);
  EXPECT_EQ(igdsrd.orgy, 2000);
  EXPECT_EQ(igdsrd.orgz, 5);
  EXPECT_EQ(igdsrd.headerPending, 0);

  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.type, 3);
  EXPECT_EQ(igdsrd.level, 5);
  EXPECT_EQ(igdsrd.colour, 3);
  EXPECT_EQ(igdsrd.weight, 2);
  EXPECT_EQ(igdsrd.style, 1);
  EXPECT_EQ(igdsrd.ggroup, 7);
  EXPECT_EQ(igdsrd.eclass, 2);
  // The builder's 0x40 lands in the high byte of the properties word and the class in its low four
  // bits: 0x4002 gives "01000000" and class 2. In the same way, symbology 3, 2, 1 is packed as 3
  // << 8 | 2 << 3 | 1 = 0x0311.
  EXPECT_EQ(igdsrd.props.str(), "01000000");
  EXPECT_EQ(igdsrd.xlow, 1.0);
  EXPECT_EQ(igdsrd.ylow, 0.0);
  EXPECT_EQ(igdsrd.xhigh, 3.0);
  EXPECT_EQ(igdsrd.yhigh, 1.0);
  EXPECT_EQ(igdsrd.zlow, 0.0);
  EXPECT_EQ(igdsrd.zhigh, 0.0);
  EXPECT_EQ(igdsrd.seq, 2);
  // The header takes 2 + 766 = 768 words, and positions count from 1, so the line starts at word
  // 769.
  EXPECT_EQ(igdsrd.start, 769);
  int32_t x = 0;
  ASSERT_TRUE(igdsInt32(19, x));
  EXPECT_EQ(x, 2000);
  // A 32-bit value at word 26 also needs word 27, but the line has 2 + 24 = 26 words.
  EXPECT_FALSE(igdsInt32(26, x)) << "word 27 lies beyond the line";

  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.type, 17);
  // The characters keep their file order: "AB" in the low and high byte of word 31.
  EXPECT_EQ(igdsrd.buf[30], 'A' | ('B' << 8));
  EXPECT_EQ(igdsrd.buf[31], 'C');
  EXPECT_EQ(r.next(), 1);
  EXPECT_EQ(igdsrd.type, -1);
}

// The first header clears headerPending, so readUnits ignores the second one, though it is still
// returned as an element. The second file covers a product of 0 UORs per master unit, which
// becomes 1.0 so that the range division leaves coordinates in UORs.
TEST(IgdsReader, UnitsComeFromTheFirstHeaderOnly) {
  DesignFile f;
  Units second = units1000();
  second.subPerMaster = 1;
  second.originX = 0;
  Units none;
  none.subPerMaster = 0;
  {
    f.add(f.header(units1000())).add(f.header(second)).add(f.line({1000, 2000}, {2000, 2000}));
    Reader r(f, "units.dgn");
    int32_t status = 0;
    EXPECT_EQ(r.types(status), (std::vector<int32_t>{9, 9, 3}));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(igdsrd.uorPerMaster, 1000);
    EXPECT_EQ(igdsrd.orgx, 1000);
    EXPECT_EQ(igdsrd.xhigh, 1.0);
  }
  DesignFile g;
  g.add(g.header(none)).add(g.line({300, 400}, {500, 600}));
  Reader r(g, "nounits.dgn");
  int32_t status = 0;
  r.types(status);
  EXPECT_EQ(igdsrd.uorPerMaster, 1.0) << "0 subunits per master unit";
  EXPECT_EQ(igdsrd.xlow, 300.0);
  EXPECT_EQ(igdsrd.yhigh, 600.0);
}

TEST(IgdsReader, DeletedElementsAreSkippedWhateverTheirCount) {
  DesignFile f;
  f.add(f.line({0, 0}, {1, 1}).lv(1));
  f.add(f.line({0, 0}, {1, 1}).lv(2).del());
  // Deleted elements whose words to follow are out of range (5 and 900).
  Words small = {0x8000 | (17 << 8) | 1, 5, 1, 2, 3, 4, 5};
  Words large(902, 0x0101);
  large[0] = 0x8000 | (4 << 8);
  large[1] = 900;
  f.add(DesignFile::rawWords(small)).add(DesignFile::rawWords(large));
  f.add(f.lineString({{0, 0}, {1, 1}, {2, 0}}).lv(3));
  Reader r(f, "deleted.dgn");
  int32_t status = 0;
  EXPECT_EQ(r.types(status), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(status, 1);
  // Every call of readLead adds one: two live elements, three deleted ones and the end word make
  // 6.
  EXPECT_EQ(igdsrd.seq, 6) << "deleted elements count in the sequence";
}

TEST(IgdsReader, WordsToFollowLimits) {
  struct Case {
    int follow;
    int32_t status;
  } cases[] = {{12, 0}, {766, 0}, {11, -10}, {767, -10}, {0, -10}, {0xFFFE, -10}};
  // The limits 12 and 766 are accepted, their neighbours 11 and 767 are not. The upper one fits
  // the element buffer: 2 + 766 = 768 words.
  for (const auto& c : cases) {
    DesignFile f;
    // Before its body an element has 18 words, 16 of them counted as words to follow, so a count
    // of 766 needs a body of 750. The count is then overwritten, which lets the small values claim
    // less than the element holds.
    Element e = f.other(66, Words(size_t(std::max(0, std::min(c.follow, 766) - 16)), 0));
    e.follow(c.follow);
    f.add(f.line({0, 0}, {1, 1})).add(e);
    for (int i = 0; i < 50; ++i) f.add(f.line({0, 0}, {1, 1}));  // words to run into
    Reader r(f, "limits.dgn");
    ASSERT_EQ(r.next(), 0);
    EXPECT_EQ(r.next(), c.status) << c.follow;
    if (c.status == -10) {
      // The line fills words 1 to 26, so the bad element's first two words are 27 and 28 and the
      // position is 29. The count is rejected before any of the body is read.
      EXPECT_EQ(igdsrd.pos, 26 + 3) << "position stays after word 2";
    }
  }
}

TEST(IgdsReader, InvalidElementMessages) {
  DesignFile f;
  f.add(f.header(units1000()));
  f.add(f.line({0, 0}, {1, 1}));
  f.add(f.line({0, 0}, {1, 1}).follow(767));
  Reader r(f, "invalid.dgn");
  ASSERT_EQ(r.next(), 0);
  ASSERT_EQ(r.next(), 0);
  ASSERT_EQ(r.next(), -10);
  // The message text relies on state left by the failed read: readLead had already moved the line
  // at word 769 into the last valid element before noting the bad one. Reading again before this
  // call would change what is reported.
  MessageCapture cap;
  EXPECT_EQ(endCode([] { igdsInvalidElement(Field::of("bad.dgn")); }), 0);
  // Element 3 starts at word 795: byte 1588 = block 4, word 27.
  std::vector<std::string> want = {
      "Invalid element at Sequence 3, Block 4, Word 27, Byte 1588",
      "Type 3 had invalid words-to-follow 767",
      "Last valid element at Sequence 2, Block 4, Word 1, Byte 1536",
      "Type 3 with words-to-follow 24",
  };
  // The expected lines must come first and in this order; further lines may follow them.
  ASSERT_GE(cap.lines().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(cap.lines()[i].first, Severity::Inform);
    EXPECT_EQ(cap.lines()[i].second, want[i]);
  }
}

TEST(IgdsReader, CellComponentsSkippedOrRead) {
  DesignFile f;
  auto parts = [&] {
    return std::vector<Element>{f.line({0, 0}, {10, 10}).lv(4), f.line({0, 10}, {10, 0}).lv(4)};
  };
  f.add(f.cell("TREE", {5, 5}, parts(), uint64_t(1) << 3).lv(0));
  f.add(f.text({0, 0}, "after"));
  {
    Reader r(f, "cell.dgn");
    ASSERT_EQ(r.next(), 0);
    EXPECT_EQ(igdsrd.type, 2);
    EXPECT_EQ(igdsrd.cellName.str(), "TREE");
    // Level bit 3 is in word 23, the first mask word, so CELLEV gives 16 * 0 + 3 + 1 = 4. The skip
    // passes over the components without filling the buffer, so the cell's own words are still
    // there to examine.
    EXPECT_EQ(CELLEV(), 4);
    EXPECT_EQ(igdsrd.cpxType, 2);
    EXPECT_EQ(igdsrd.xhigh, 10.0);
    ASSERT_EQ(r.next(), 0);
    EXPECT_EQ(igdsrd.type, 17);
    // The skip sets cpxEnd to the position it reached, and the next IGDSELM clears cpxType because
    // the position is no longer before that end.
    EXPECT_EQ(igdsrd.cpxType, 0) << "the cell closed";
    EXPECT_EQ(igdsrd.seq, 4) << "skipped components count";
  }
  // Same file with components kept. The block above has ended by now, so its unit is closed before
  // the file is written again.
  Reader r(f, "cell.dgn", true);
  int32_t status = 0;
  std::vector<int32_t> complexBits;
  std::vector<int32_t> t;
  while ((status = r.next()) == 0) {
    t.push_back(igdsrd.type);
    // Bit 7 of word 1 marks a component of a complex element; the level uses bits 0 to 5, so the
    // two do not mix.
    complexBits.push_back((igdsrd.buf[0] >> 7) & 1);
    if (igdsrd.type == 3) {
      EXPECT_EQ(igdsrd.cpxType, 2);
    }
  }
  EXPECT_EQ(t, (std::vector<int32_t>{2, 3, 3, 17}));
  EXPECT_EQ(complexBits, (std::vector<int32_t>{0, 1, 1, 0}));
}

// IGDSKP stops once the position reaches cpxEnd - 10. With 10 words too many that is exactly the
// true end. With 11 it is one word later, so one more element, the line string of type 4, is
// swallowed. With a correct count the last line still starts 26 words before the end, ahead of the
// stopping point, so it is skipped too.
TEST(IgdsReader, OverstatedCellCountsWithinTenWords) {
  struct Case {
    int over;
    std::vector<int32_t> types;
  } cases[] = {
      {0, {2, 4, 6}},
      {10, {2, 4, 6}},
      {11, {2, 6}},  // the skip runs on into the line string
  };
  for (const auto& c : cases) {
    DesignFile f;
    f.add(f.cell("A", {0, 0}, {f.line({0, 0}, {1, 1}), f.line({1, 1}, {2, 2})}).overstate(c.over));
    f.add(f.lineString({{0, 0}, {5, 5}}));
    f.add(f.shape({{0, 0}, {5, 0}, {5, 5}, {0, 0}}));
    Reader r(f, "over.dgn");
    int32_t status = 0;
    EXPECT_EQ(r.types(status), c.types) << c.over;
    EXPECT_EQ(status, 1);
  }
}

// The reader's symbol flag is off here, but it governs cells alone; these headers follow the
// components flag, which reset sets to 1. Each complex element stays open through its last
// component and closes at the start of the next read.
TEST(IgdsReader, ComplexChainsShapesAndTextNodesKeepComponents) {
  DesignFile f;
  f.add(f.complexChain({f.line({0, 0}, {1, 1}), f.lineString({{1, 1}, {2, 2}, {3, 1}})}));
  f.add(f.complexShape({f.lineString({{0, 0}, {1, 0}, {1, 1}}), f.line({1, 1}, {0, 0})}));
  f.add(f.textNode({0, 0}, 3, {f.text({0, 0}, "ONE"), f.text({0, 10}, "TWO")}));
  f.add(f.arc({0, 0}, 10, 5, 0, 90));
  Reader r(f, "complex.dgn");
  int32_t status = 0;
  std::vector<int32_t> t, open;
  while ((status = r.next()) == 0) {
    t.push_back(igdsrd.type);
    open.push_back(igdsrd.cpxType);
  }
  EXPECT_EQ(t, (std::vector<int32_t>{12, 3, 4, 14, 4, 3, 7, 17, 17, 16}));
  EXPECT_EQ(open, (std::vector<int32_t>{12, 12, 12, 14, 14, 14, 7, 7, 7, 0}));
}

TEST(IgdsReader, ThreeDimensionalElementsAndZRanges) {
  DesignFile f(true);
  f.add(f.header(units1000()));
  f.add(f.line({1000, 2000, -50}, {3000, 4000, 70}));
  f.add(f.text({1000, 2000, 0}, "Hi", 500, 90));
  Element unbounded = f.line({0, 0, 0}, {1, 1, 1});
  unbounded.setRange(0, 0, -2147483647, 1, 1, 2147483647);
  f.add(unbounded);
  Element flat = f.line({0, 0, 0}, {1, 1, 0});
  // The smallest signed value plus the bias of 2^31 is stored as 0. Decoded plainly it would give
  // -2147483648, so a pair of zero words is taken as z = 0 instead.
  flat.range[2] = int32_t(0x80000000u);  // words 7-8 both 0
  flat.range[5] = int32_t(0x80000000u);
  f.add(flat);
  f.add(f.cell("C3D", {0, 0, 0}, {f.line({0, 0, 0}, {1, 1, 1})}));
  f.add(f.arc({0, 0, 0}, 10, 10, 0, -45, 30));
  Reader r(f, "three.dgn");
  ASSERT_EQ(r.next(), 0);
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.xlow, 0.0);
  EXPECT_EQ(igdsrd.yhigh, 2.0);
  // Neither the origin z of 5 nor the scale of 1000 is applied: IGDSELM converts x and y ranges
  // alone.
  EXPECT_EQ(igdsrd.zlow, -50.0) << "z stays in UORs";
  EXPECT_EQ(igdsrd.zhigh, 70.0);
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.type, 17);
  EXPECT_EQ(igdsrd.buf[37] & 0xFF, 2);
  EXPECT_EQ(igdsrd.buf[38], 'H' | ('i' << 8));
  double scale = 0, angle = 0;
  int32_t mirror = 0;
  // Words 24 to 31 hold the rotation of a 3D text. The angle is worked out from them, hence the
  // tolerance in the comparison.
  QUAANG(std::span<const uint16_t>(igdsrd.buf).subspan(23, 8), scale, angle, mirror);
  EXPECT_NEAR(angle, 90.0, 1e-4);
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.zlow, 0.0);
  EXPECT_EQ(igdsrd.zhigh, 0.0);
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.zlow, 0.0);
  EXPECT_EQ(igdsrd.zhigh, 0.0);
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.type, 2);
  EXPECT_EQ(igdsrd.cellName.str(), "C3D");
  ASSERT_EQ(r.next(), 0);
  EXPECT_EQ(igdsrd.type, 16);
  int32_t sweep = 0;
  ASSERT_TRUE(igdsInt32(21, sweep));
  // The sweep is sign and magnitude, not two's complement: the top bit means negative, and the
  // rest is 45 degrees at 360000 to the degree, or 16200000.
  EXPECT_EQ(uint32_t(sweep), 0x80000000u | 45 * 360000u);
  double ox = -1;
  ASSERT_TRUE(igdsVax(39, ox));
  EXPECT_EQ(ox, 0.0);
  EXPECT_EQ(r.next(), 1);
}

TEST(IgdsReader, OtherComplexHeadersMoveByTheirCounts) {
  DesignFile f;
  Element surface = f.other(18, {0, 2});
  // The header is 20 words, so 1 + 26 counted from word 19 moves the reader to start + 46, just
  // past the line. That is why no type 3 appears in the expected list.
  surface.body[0] = 26 + 1;  // words after word 19: the rest of the header and one line
  f.add(surface).add(f.line({0, 0}, {1, 1}));
  Words spline;
  // The count itself is 32 bits wide, in words 19 and 20, but it counts 16-bit words. The header
  // is 21 words, and start + 19 + 1 + 27 = start + 47 is again the first word after the line.
  put32(spline, 1 + 26);  // 32-bit words in description
  spline.push_back(0);
  f.add(f.other(27, spline)).add(f.line({0, 0}, {1, 1}));
  // A count smaller than the element itself never moves the reader back into it.
  Element shortRaster = f.other(87, Words(10, 0));
  f.add(shortRaster).add(f.text({0, 0}, "end"));
  Reader r(f, "other.dgn");
  int32_t status = 0;
  EXPECT_EQ(r.types(status), (std::vector<int32_t>{18, 27, 87, 17}));
  EXPECT_EQ(status, 1);
}

TEST(IgdsReader, DamagedElementsNeverReadOutsideThemselves) {
  // Text whose count claims 255 characters in an element of a few words.
  {
    DesignFile f;
    Element t = f.text({0, 0}, "AB");
    // The body begins at word 19, so body[11] is word 30, the character count of a 2D text. A
    // count of 255 would need 128 words of characters where "AB" fills one.
    t.body[11] = 255;
    f.add(t).add(f.line({0, 0}, {1, 1}));
    Reader r(f, "textcount.dgn");
    ASSERT_EQ(r.next(), 0);
    EXPECT_EQ(igdsrd.type, 17);
    EXPECT_EQ(igdsrd.buf[igdsLength()], 0) << "nothing beyond the element";
    ASSERT_EQ(r.next(), 0);
    EXPECT_EQ(igdsrd.type, 3);
  }
  // A cell header too short to hold its description count or name.
  {
    DesignFile f;
    // Type 2 with the smallest valid count, 14 words in all. The description count would be word
    // 19, so it is taken as 0 and the skip would stop at start + 9. The position is already start
    // + 14, and the line that follows is read as usual.
    f.add(DesignFile::rawWords({0x0200, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    f.add(f.line({0, 0}, {1, 1}));
    Reader r(f, "shortcell.dgn");
    int32_t status = 0;
    EXPECT_EQ(r.types(status), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(igdsrd.cellName.str(), "");
  }
  // The words to follow run past the end of the file; a file without an end word.
  struct Case {
    const char* leaf;
    bool endWord, pad;
    int cut;
  } cases[] = {{"cut.dgn", false, false, 10}, {"noend.dgn", false, false, 0}};
  for (const auto& c : cases) {
    DesignFile f;
    f.endWord(c.endWord);
    f.add(f.line({0, 0}, {1, 1})).add(f.lineString({{0, 0}, {1, 1}, {2, 2}}));
    // Without padding the file stops at its last element, so removing 10 words cuts into the line
    // string itself.
    Words w = f.words(c.pad);
    w.resize(w.size() - size_t(c.cut));
    std::string path = scratchDir("igdsdamaged") + "/" + c.leaf;
    writeWords(path, w);
    igdsrd.reset();
    int32_t unit = 0, status = 0;
    MOPEN(unit, Field::of(path), 1, status);
    ASSERT_EQ(status, 0);
    IGDSELM(unit, status);
    EXPECT_EQ(status, 0);
    IGDSELM(unit, status);
    if (c.cut) {
      EXPECT_LT(status, 0) << c.leaf;
    } else {
      EXPECT_EQ(status, 0);
      IGDSELM(unit, status);
      EXPECT_LT(status, 0) << "no end word: the pass ends on the read failure";
    }
    MCLOSE(unit);
  }
  // A 32-bit description count far past the file.
  {
    DesignFile f;
    Words spline;
    // The target is 1 + 19 + 1 + 2147483632 = 2147483653, more than a 32-bit position can hold.
    // moveTo works in 64 bits and clamps to INT32_MAX, so the next read fails instead of wrapping
    // to a negative position.
    put32(spline, int32_t(0x7FFFFFF0));
    f.add(f.other(27, spline)).add(f.line({0, 0}, {1, 1}));
    Reader r(f, "hugecount.dgn");
    ASSERT_EQ(r.next(), 0);
    EXPECT_LT(r.next(), 0);
  }
}

// A design file a few times the size of the reader's read-ahead (a megabyte), its elements of every length
// from the shortest to the longest so that they fall across every block edge: two passes read
// every element, and a file cut anywhere reads every whole element before the cut, then fails
// on the read as a plain read of the missing words does.
TEST(IgdsReader, LongFilesReadWholeAcrossBlockEdgesAndFailWhereCut) {
  DesignFile f;
  std::vector<int32_t> counts;
  for (int32_t i = 0; i < 8000; ++i) {
    // 37 and 100 share no factor, so each run of 100 elements uses all the lengths once, in a
    // scattered order.
    int32_t n = 2 + (i * 37) % 100;  // 2 to 101 vertices: 22 to 426 words
    std::vector<Pt> pts;
    // The first vertex has x = i * 10, which identifies the element when it is read back.
    for (int32_t k = 0; k < n; ++k) pts.push_back({double(i * 10 + k), double(k)});
    f.add(f.lineString(pts));
    counts.push_back(n);
  }
  Words all = f.words(false);
  // Two full windows are 1048576 words, so a file of this size needs more than two fills in each
  // pass.
  ASSERT_GT(all.size(), 1200000u);
  std::string path = scratchDir("igdslong") + "/long.dgn";
  writeWords(path, all);
  igdsrd.reset();
  int32_t unit = 0, status = 0;
  MOPEN(unit, Field::of(path), 1, status);
  ASSERT_EQ(status, 0);
  for (int pass = 0; pass < 2; ++pass) {
    // Goes back to word 1 and sequence 0 and drops the window, so the second pass fetches
    // everything from the file again.
    igdsStartPass();
    for (std::size_t i = 0; i < counts.size(); ++i) {
      IGDSELM(unit, status);
      ASSERT_EQ(status, 0) << "pass " << pass << " element " << i;
      uint16_t n = 0;
      int32_t x = 0;
      ASSERT_TRUE(igdsWord(kIgdsVertexCountWord, n));
      ASSERT_TRUE(igdsInt32(kIgdsVerticesWord, x));
      ASSERT_EQ(n, counts[i]) << i;
      ASSERT_EQ(x, int32_t(i) * 10) << i;
      ASSERT_EQ(igdsrd.seq, int32_t(i) + 1);
    }
    IGDSELM(unit, status);
    EXPECT_EQ(status, 1) << "the end word";
  }
  MCLOSE(unit);

  // Cuts inside elements (about the reader's block size too), one after an element's first
  // word alone, one at an element's start.
  std::vector<std::size_t> starts;
  for (int32_t p : f.positions()) starts.push_back(std::size_t(p));
  // Positions count from 1, so cutting at starts[1500] keeps that element's first word alone,
  // while starts[2000] - 1 ends the file just before an element. The values around 524288 lie on
  // either side of one full window, and 1048577 is one word past two.
  for (std::size_t cutAt : {std::size_t(70001), starts[1500], starts[2000] - 1, starts[7999] + 5,
                            std::size_t(524287), std::size_t(524288), std::size_t(524289),
                            std::size_t(1048577), std::size_t(32768)}) {
    Words cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cutAt));
    writeWords(path, cut);
    igdsrd.reset();
    MOPEN(unit, Field::of(path), 1, status);
    ASSERT_EQ(status, 0);
    std::size_t whole = 0;
    // Counts the elements that end before the cut. starts - 1 is the number of words ahead of the
    // element, and all[starts] is its second word, the words to follow. An element at position 1
    // with 25 to follow ends after 0 + 25 + 2 = 27 words.
    while (whole < starts.size() && starts[whole] - 1 + all[starts[whole]] + 2 <= cutAt)
      ++whole;
    for (std::size_t i = 0; i < whole; ++i) {
      IGDSELM(unit, status);
      ASSERT_EQ(status, 0) << "cut " << cutAt << " element " << i;
    }
    IGDSELM(unit, status);
    // Read-ahead is limited to the words the file has, but never to fewer than were asked for, so
    // the missing words themselves produce the end-of-file status wherever the cut falls.
    EXPECT_EQ(status, kWfEnd) << "cut " << cutAt;
    MCLOSE(unit);
  }
}
