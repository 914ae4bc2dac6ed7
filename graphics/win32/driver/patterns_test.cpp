// Pattern files in their four formats, hex tokens, and the pattern table with its scaling; files
// written by netpbm's converters give the pixels of the image they came from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/win32/driver/patterns.h"
#include "tests/support/gavtest.h"

namespace {

// Bytes as hex, four bytes a group: "80100000 01000000".
std::string hex(const uint8_t* bytes, size_t n) {
  // Two hex digits and the terminating zero that snprintf writes make three bytes.
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    // The blank goes in front of bytes 4, 8, 12 and so on, so the string has none at either end
    // and can be compared exactly with the expected text.
    if (i && i % 4 == 0) s += ' ';
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    s += b;
  }
  return s;
}

// Binary mode keeps a 0x0A byte from being widened on Windows. The temporary stream closes at the
// end of the statement, so the file is complete before the reader opens it.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// Stores v with its lowest byte first, as BMP headers need, over four bytes that must already
// exist in b: 62 at offset 10 becomes 3e 00 00 00.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP of rows given top row first, each row's bytes as stored (4-byte filled), bottom-up in
// the file; the colour table has the first colour given and its opposite.
struct BmpSpec {
  // Both go into the header as given and are not checked against rows, so a case can claim a size
  // that its data does not have.
  int32_t width, height;
  std::vector<std::vector<uint8_t>> rows;  // top first
  bool blackFirst = true;
  uint16_t bits = 1;
  uint32_t compression = 0;
  uint32_t imageSize = 0;   // 0: the rows' size
  size_t dropTail = 0;      // bytes cut off the end of the file
};
// Lays out a 14-byte file header, a 40-byte info header and two 4-byte colours, so the pixels
// start at byte 62. The row length comes from the first row, so the other rows must be equally
// long.
std::vector<uint8_t> bmp(const BmpSpec& s) {
  size_t rowLength = s.rows.empty() ? 0 : s.rows[0].size();
  size_t data = 14 + 40 + 8;
  std::vector<uint8_t> b(data + rowLength * s.rows.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, static_cast<uint32_t>(data));
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(s.width));
  put32(b, 22, static_cast<uint32_t>(s.height));
  // The plane count, which is 1 in a BMP.
  b[26] = 1;
  b[28] = static_cast<uint8_t>(s.bits);
  put32(b, 30, s.compression);
  put32(b, 34, s.imageSize ? s.imageSize : static_cast<uint32_t>(rowLength * s.rows.size()));
  uint8_t first = s.blackFirst ? 0 : 255;
  // The two colours start at bytes 54 and 58. Three equal components make each black or white, and
  // the fourth byte stays 0.
  for (int i = 0; i < 3; ++i) {
    b[54 + static_cast<size_t>(i)] = first;
    b[58 + static_cast<size_t>(i)] = static_cast<uint8_t>(255 - first);
  }
  // The last row is stored first: with two 4-byte rows, row 0 lands at byte 66 and row 1 at byte
  // 62.
  for (size_t r = 0; r < s.rows.size(); ++r)
    std::copy(s.rows[r].begin(), s.rows[r].end(), b.begin() + static_cast<long>(data + rowLength * (s.rows.size() - 1 - r)));
  // Cutting comes last, so the header still announces the full size while the end of the top row
  // is gone.
  b.resize(b.size() - s.dropTail);
  return b;
}

// One file to read and what patReadFile must answer. The sizes and bits count only when status is
// 0; the failing cases carry zeros and null there.
struct ReadCase {
  const char* name;
  std::vector<std::string> lines;  // a text file; empty for the BMP
  BmpSpec image;
  int32_t status;
  int32_t width, height, count;
  const char* bits;  // expected bytes, or null
};

// The table is built once, on the first call. Expected bits are rows in the pattern layout:
// X-bitmap bytes hold the leftmost pixel lowest, so 0x01, 0x08 turns into 80 10, which is padded
// to 80100000. In the art cases the first listed character is the set pixel, so X.......X gives 80
// 80. Icon words already have the leftmost pixel highest, so 0x8001 stays 80 01.
const std::vector<ReadCase>& readCases() {
  static const std::vector<ReadCase> cases = {
      {"xbitmap 12x2", {"#define p_width 12", "#define p_height 2", "static char p_bits[] = {", " 0x01, 0x08, 0x80, 0x00};"}, {}, 0, 12, 2, 8, "80100000 01000000"},
      {"xbitmap width 7", {"#define p_width 7", "#define p_height 2", "static char p_bits[] = {", "0x01, 0x02};"}, {}, 2, 0, 0, 0, nullptr},
      {"xbitmap width 257", {"#define p_width 257", "#define p_height 2", "static char p_bits[] = {"}, {}, 3, 0, 0, 0, nullptr},
      {"xbitmap height 257", {"#define p_width 8", "#define p_height 257", "static char p_bits[] = {"}, {}, 3, 0, 0, 0, nullptr},
      {"xbitmap without data line", {"#define p_width 8", "#define p_height 1"}, {}, 2, 0, 0, 0, nullptr},
      {"xbitmap bad token", {"#define p_width 8", "#define p_height 1", "static char p_bits[] = {", "0x0g};"}, {}, 4, 0, 0, 0, nullptr},
      {"xbitmap short data", {"#define p_width 8", "#define p_height 2", "static char p_bits[] = {", "0x01};"}, {}, 4, 0, 0, 0, nullptr},
      {"xbitmap data past the size", {"#define p_width 8", "#define p_height 1", "static char p_bits[] = {", "0x01, 0x02};"}, {}, 4, 0, 0, 0, nullptr},
      {"art 9x2", {"! art", "9 2 2", "X", ".", "X.......X", ".XXXXXXX.", }, {}, 0, 9, 2, 8, "80800000 7f000000"},
      {"art width 7", {"! art", "7 1 2", "X", ".", "X.....X"}, {}, 2, 0, 0, 0, nullptr},
      {"art width 257", {"! art", "257 1 2", "X", "."}, {}, 3, 0, 0, 0, nullptr},
      {"art three colours", {"! art", "8 1 3", "X", ".", "X......X"}, {}, 5, 0, 0, 0, nullptr},
      {"art one colour", {"! art", "8 1 1", "X", ".", "XXXXXXXX"}, {}, 4, 0, 0, 0, nullptr},
      {"art short line", {"! art", "8 2 2", "X", ".", "X......X", "X..X"}, {}, 4, 0, 0, 0, nullptr},
      {"art other character", {"! art", "8 1 2", "X", ".", "X..o...X"}, {}, 4, 0, 0, 0, nullptr},
      {"art without numbers", {"! art", "eight by one", "X", "."}, {}, 2, 0, 0, 0, nullptr},
      {"art row too many", {"! art", "8 1 2", "X", ".", "X......X", "X......X"}, {}, 4, 0, 0, 0, nullptr},
      {"icon 16x2", {"/* Format_version=1, Width=16, Height=2, Depth=1, Valid_bits_per_item=16", " */", "\t0x8001,0x7FFE"}, {}, 0, 16, 2, 8, "80010000 7ffe0000"},
      {"icon depth 8", {"/* Format_version=1, Width=16, Height=2, Depth=8, Valid_bits_per_item=16", " */", "\t0x8001,0x7FFE"}, {}, 5, 0, 0, 0, nullptr},
      {"icon without height", {"/* Format_version=1, Width=16, Depth=1", " */", "\t0x8001"}, {}, 2, 0, 0, 0, nullptr},
      {"icon width 7", {"/* Width=7, Height=1, Depth=1", " */", "0x8000"}, {}, 2, 0, 0, 0, nullptr},
      {"icon width 257", {"/* Width=257, Height=1, Depth=1", " */", "0x8000"}, {}, 3, 0, 0, 0, nullptr},
      // Black first: the black pixels (0 bits in the file) become the set bits.
      {"bmp black first", {}, {8, 2, {{0x0F, 0, 0, 0}, {0xFE, 0, 0, 0}}}, 0, 8, 2, 8, "f0000000 01000000"},
      {"bmp white first", {}, {8, 2, {{0x0F, 0, 0, 0}, {0xFE, 0, 0, 0}}, false}, 0, 8, 2, 8, "0f000000 fe000000"},
      // The fill bits of a 12-pixel row stay clear after the inversion.
      {"bmp 12 wide", {}, {12, 1, {{0x00, 0x0F, 0, 0}}}, 0, 12, 1, 4, "fff00000"},
      {"bmp width 7", {}, {7, 1, {{0, 0, 0, 0}}}, 2, 0, 0, 0, nullptr},
      {"bmp width 257", {}, {257, 1, {std::vector<uint8_t>(36, 0)}}, 3, 0, 0, 0, nullptr},
      {"bmp compressed", {}, {8, 1, {{0, 0, 0, 0}}, true, 1, 1}, 2, 0, 0, 0, nullptr},
      {"bmp 24 bits", {}, {8, 1, {std::vector<uint8_t>(24, 0)}, true, 24}, 5, 0, 0, 0, nullptr},
      {"bmp image size of one row", {}, {8, 2, {{0x0F, 0, 0, 0}, {0xFE, 0, 0, 0}}, false, 1, 0, 4}, 0, 8, 2, 4, "0f000000 00000000"},
      // An image size far beyond the rows: only the rows of the image are taken.
      {"bmp image size too large", {}, {8, 2, {{0x0F, 0, 0, 0}, {0xFE, 0, 0, 0}}, false, 1, 0, 0xFFFFFFF0u}, 0, 8, 2, 8, "0f000000 fe000000"},
      {"bmp rows cut short", {}, {8, 2, {{0x0F, 0, 0, 0}, {0xFE, 0, 0, 0}}, false, 1, 0, 0, 2}, 4, 0, 0, 0, nullptr},
      {"neither format", {"just some text"}, {}, 2, 0, 0, 0, nullptr},
  };
  return cases;
}

// Each case replaces the same file in the temporary directory. The checks are non-fatal and print
// the case name, so one failure does not hide the later cases.
TEST(PatternFiles, EachFormatReadsItsRowsOrGivesItsStatus) {
  TempDir d;
  for (const ReadCase& c : readCases()) {
    std::string path = d.file("pattern");
    if (c.lines.empty()) writeBytes(path, bmp(c.image));
    else writeLines(path, c.lines);
    // The 0xAA filling makes unwritten bytes visible: an expected 00 can only match if the reader
    // stored it.
    std::vector<uint8_t> bits(kPatternBytes, 0xAA);
    int32_t h = 0, w = 0, n = 0;
    EXPECT_EQ(patReadFile(path.c_str(), h, w, n, bits), c.status) << c.name;
    // The failing cases have a null bits pointer, which must not reach the string comparison
    // below.
    if (c.status != 0) continue;
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    EXPECT_EQ(n, c.count) << c.name;
    // Whole filled rows are compared: 12 pixels take 2 bytes, rounded up to 4, so two rows give 8.
    // This is not always n: the BMP with an image size of one row reports 4 bytes, yet its second
    // row is checked for zeros too.
    size_t rows = static_cast<size_t>((w + 7) / 8 + 3) / 4 * 4 * static_cast<size_t>(h);
    EXPECT_EQ(hex(bits.data(), rows), c.bits) << c.name;
  }
}

// The directory does not exist either, so opening must fail; the outputs are not looked at.
TEST(PatternFiles, AMissingFileGivesOne) {
  std::vector<uint8_t> bits(kPatternBytes);
  int32_t h = 0, w = 0, n = 0;
  EXPECT_EQ(patReadFile("/nonexistent/pattern.xbm", h, w, n, bits), 1);
}

// The value is compared only for status 0. The 16-digit token keeps its last eight digits,
// 9abcdef0, which is negative as a signed 32-bit number, hence the cast.
TEST(PatternFiles, HexTokensIgnoreTheirPunctuation) {
  struct Case {
    const char* token;
    int32_t status, value;
  } cases[] = {
      {"0x3C,", 0, 0x3C}, {"ff", 0, 0xFF}, {"0x01};", 0, 1}, {"\t0x7FFE\n", 0, 0x7FFE}, {"};", -1, 0},
      {"0x0g", 1, 0},     {"0X3C", 1, 0},  // only a lower-case x is punctuation
      {"123456789abcdef0", 0, static_cast<int32_t>(0x9abcdef0u)},  // the low 32 bits, no overflow
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(patParseHex(c.token, v), c.status) << c.token;
    if (c.status == 0) {
      EXPECT_EQ(v, c.value) << c.token;
    }
  }
  EXPECT_EQ(patReverseBits(0x01), 0x80);
  // 0x35 is 00110101, which reads 10101100 backwards: 0xAC.
  EXPECT_EQ(patReverseBits(0x35), 0xAC);
}

// Gives each test a fresh table of four empty slots, numbered 1 to 4. The table is shared by all
// pattern calls, so it is freed after each test. One test frees it itself, so patTableFree must
// also accept a table that is already gone.
class PatternTable : public ::testing::Test {
 protected:
  void SetUp() override { patTableInit(4); }
  void TearDown() override { patTableFree(); }
  // An 8 x 8 checkerboard of single pixels in slot 1.
  void storeChecker() {
    // Even rows are 0xAA and odd rows 0x55, each followed by three filling bytes: 32 bytes in all.
    // A failed assertion here leaves only this helper, not the calling test.
    std::vector<uint8_t> rows;
    for (int r = 0; r < 8; ++r) rows.insert(rows.end(), {static_cast<uint8_t>(r % 2 ? 0x55 : 0xAA), 0, 0, 0});
    ASSERT_EQ(patStore(1, 8, 8, rows), 0);
  }
};

// Slot 2 is inside the table but empty, while 0, 5 and -3 lie outside; all give 2. One size
// without the other gives 3, and 5000 x 5000 or a negative size fails in the scaling with 4.
TEST_F(PatternTable, GetBitsAnswersForEveryKindOfRequest) {
  storeChecker();
  std::vector<uint8_t> bits(kPatternBytes);
  struct Case {
    int32_t index, flags, width, height, status;
  } cases[] = {{2, 0, 0, 0, 2}, {0, 0, 0, 0, 2}, {5, 0, 0, 0, 2}, {-3, 0, 0, 0, 2},
               {1, 0, 0, 16, 3}, {1, 0, 16, 0, 3}, {1, 0, 5000, 5000, 4}, {1, 0, -8, -8, 4}};
  for (const Case& c : cases) {
    // The size parameters are read and written by patGetBits, so each case passes copies.
    int32_t w = c.width, h = c.height;
    EXPECT_EQ(patGetBits(c.index, c.flags, w, h, bits), c.status) << c.index << " " << c.width << "x" << c.height;
  }
  // Index 1 was valid until now, so the status 1 from both calls comes from the missing table
  // alone.
  patTableFree();
  int32_t w = 0, h = 0;
  EXPECT_EQ(patGetBits(1, 0, w, h, bits), 1);
  EXPECT_EQ(patStore(1, 8, 8, bits), 1);
}

TEST_F(PatternTable, BothZeroReportsTheStoredSizeAndRows) {
  storeChecker();
  std::vector<uint8_t> bits(kPatternBytes);
  int32_t w = 0, h = 0;
  ASSERT_EQ(patGetBits(1, 0, w, h, bits), 0);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(hex(bits.data(), 8), "aa000000 55000000");
  // The first call left 8 in w and h, so this and the next request ask for an explicit 8 x 8,
  // equal to the stored size, instead of passing zeros. Tight rows take one byte each, so four
  // bytes now show four rows.
  ASSERT_EQ(patGetBits(1, kPatTight, w, h, bits), 0);
  EXPECT_EQ(hex(bits.data(), 4), "aa55aa55");
  // Reversing turns 0xAA into 0x55 and the other way round.
  ASSERT_EQ(patGetBits(1, kPatTight | kPatReversed, w, h, bits), 0);
  EXPECT_EQ(hex(bits.data(), 4), "55aa55aa");
}

TEST_F(PatternTable, SixteenBySixteenDoublesEveryPixelOfAnEightByEight) {
  storeChecker();
  std::vector<uint8_t> bits(kPatternBytes);
  int32_t w = 16, h = 16;
  ASSERT_EQ(patGetBits(1, 0, w, h, bits), 0);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  for (int r = 0; r < 16; ++r) {
    // Rows 0 and 1 come from stored row 0, rows 2 and 3 from row 1. Doubling the bits of 0xAA
    // gives cccc, and those of 0x55 give 3333.
    int source = r / 2;
    const char* expect = source % 2 ? "33330000" : "cccc0000";
    EXPECT_EQ(hex(bits.data() + 4 * r, 4), expect) << "row " << r;
  }
  // The slot keeps its own 8 x 8 bits.
  w = h = 0;
  ASSERT_EQ(patGetBits(1, 0, w, h, bits), 0);
  EXPECT_EQ(hex(bits.data(), 8), "aa000000 55000000");
}

TEST_F(PatternTable, APatternLargerThanTheBufferIsRefused) {
  // A 300-pixel row needs 38 bytes, filled to 40, so the pattern takes 12000 bytes: more than
  // kPatternBytes, though patStore accepts it.
  std::vector<uint8_t> big(static_cast<size_t>(40) * 300, 0xFF);
  ASSERT_EQ(patStore(2, 300, 300, big), 0);
  // The 16 extra bytes lie behind the span handed over; the first must keep 0x11, or the copy ran
  // past the end.
  std::vector<uint8_t> bits(kPatternBytes + 16, 0x11);
  int32_t w = 0, h = 0;
  EXPECT_EQ(patGetBits(2, 0, w, h, std::span<uint8_t>(bits).first(kPatternBytes)), 5);
  EXPECT_EQ(bits[kPatternBytes], 0x11);
  // Asked at 256 x 256 it fits.
  w = h = 256;
  // 32 bytes a row times 256 rows is 8192, exactly the buffer.
  EXPECT_EQ(patGetBits(2, 0, w, h, std::span<uint8_t>(bits).first(kPatternBytes)), 0);
  EXPECT_EQ(bits[kPatternBytes], 0x11);
  // Storing needs every row of the stride.
  EXPECT_EQ(patStore(3, 300, 300, std::span<const uint8_t>(big).first(100)), 2);
  // The data is ample for 8 x 8; slot 9 of a four-slot table is the reason for the refusal.
  EXPECT_EQ(patStore(9, 8, 8, big), 2);
}

// The pixels of a PBM image (1 black) as pattern rows, 4-byte filled.
std::string pbmRows(const std::vector<std::string>& image) {
  std::vector<uint8_t> bytes;
  for (const std::string& row : image) {
    // Whole bytes first, then up to a multiple of 4: 16 pixels give 2, then 4.
    size_t stride = (row.size() + 7) / 8;
    stride = (stride + 3) / 4 * 4;
    std::vector<uint8_t> r(stride, 0);
    for (size_t i = 0; i < row.size(); ++i)
      if (row[i] == '1') r[i / 8] = static_cast<uint8_t>(r[i / 8] | (0x80 >> (i % 8)));
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return hex(bytes.data(), bytes.size());
}

// Both tools must be there; otherwise the test is skipped, not failed.
bool haveNetpbm() {
  return std::filesystem::exists("/usr/bin/pbmtosunicon") && std::filesystem::exists("/usr/bin/ppmtobmp");
}

TEST(PatternFiles, NetpbmIconsAndBitmapsGiveTheirSourcePixels) {
  if (!haveNetpbm()) GTEST_SKIP() << "pbmtosunicon and ppmtobmp (netpbm) are not installed";
  TempDir d;
  // The third row differs from its mirror image and the rows differ from top to bottom, so swapped
  // bit order or reversed rows would show.
  const std::vector<std::string> image = {"1000000000000001", "0111111111111110", "0000000011111111",
                                          "1010101010101010", "1100110011001100"};
  // Plain PBM: the magic number, width and height, then the digits, which need no blanks between
  // them.
  std::vector<std::string> pbm = {"P1", "16 5"};
  pbm.insert(pbm.end(), image.begin(), image.end());
  writeLines(d.path() / "source.pbm", pbm);
  std::string dir = d.path().string();
  ASSERT_EQ(std::system(("pbmtosunicon " + dir + "/source.pbm > " + dir + "/source.icon").c_str()), 0);
  // One bit per pixel is requested because the reader answers deeper images with status 5.
  ASSERT_EQ(std::system(("ppmtobmp -bpp=1 " + dir + "/source.pbm > " + dir + "/source.bmp 2>/dev/null").c_str()), 0);
  for (const char* name : {"source.icon", "source.bmp"}) {
    std::vector<uint8_t> bits(kPatternBytes);
    int32_t h = 0, w = 0, n = 0;
    ASSERT_EQ(patReadFile(d.file(name).c_str(), h, w, n, bits), 0) << name;
    EXPECT_EQ(w, 16) << name;
    EXPECT_EQ(h, 5) << name;
    // Five rows of 4 bytes.
    EXPECT_EQ(n, 20) << name;
    EXPECT_EQ(hex(bits.data(), 20), pbmRows(image)) << name;
  }
}

}  // namespace
