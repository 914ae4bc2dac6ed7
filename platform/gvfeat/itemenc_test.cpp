// Item encodings resolved once: for every item type, width and a table of values, the bytes and
// status of tblEncodeInt, tblEncodeText and TBLENC are those of printf's "%.*f" formatting,
// right-justified in the item's columns, and nothing outside the columns is touched.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvfeat/itemenc.h"
#include "platform/gvfeat/tablo.h"

namespace {
constexpr int32_t kRow = 80;  // room for the widest item after kStart
constexpr int32_t kStart = 9;  // the item's first column: bytes before and after must stay

// The columns and status that printf's formatting gives a number in the item.
std::string expected(int32_t type, int32_t width, int32_t decimals, double v, int32_t& status) {
  status = 0;
  if (type == kTblBin) {
    double r = std::round(v);
    double lo = width == 1 ? -128.0 : width == 2 ? -32768.0 : -2147483648.0;
    if (!(r >= lo && r <= -lo - 1)) {
      status = -2;
      return {};  // the columns stay as they were
    }
    auto u = static_cast<uint32_t>(static_cast<int32_t>(r));
    std::string b;
    for (int32_t k = 0; k < width; ++k) b.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    return b;
  }
  char b[128];
  int32_t d = type == kTblInt ? 0 : std::max(decimals, 0);
  std::snprintf(b, sizeof b, "%.*f", d, type == kTblInt ? std::round(v) : v);
  std::string s = b;
  if (static_cast<int32_t>(s.size()) > width) {
    status = -2;
    return std::string(static_cast<std::size_t>(width), '*');
  }
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

TblItem item(int32_t type, int32_t width, int32_t decimals) {
  TblItem it;
  it.start = kStart, it.width = width, it.type = type, it.decimals = decimals;
  return it;
}

// The row before and after an encoding: only the item's columns may change.
void expectColumns(const std::vector<char>& row, const std::string& want, int32_t width,
                   const std::string& what) {
  for (int32_t k = 0; k < kRow; ++k) {
    bool inside = k >= kStart - 1 && k < kStart - 1 + width;
    if (!inside || want.empty()) {
      ASSERT_EQ(row[static_cast<std::size_t>(k)], '#') << what << " byte " << k;
    }
  }
  if (!want.empty()) {
    EXPECT_EQ(std::string(row.data() + kStart - 1, static_cast<std::size_t>(width)), want) << what;
  }
}
}  // namespace

TEST(ItemEncoding, WholeNumbersGivePrintfDigitsInEveryTypeAndWidth) {
  const int32_t values[] = {0,      1,      -1,     7,      9,          10,         -9,
                            -10,    99,     100,    -99,    127,        128,        -128,
                            -129,   255,    32767,  32768,  -32768,     -32769,     65535,
                            99999,  -99999, 123456, 999999, 1000000000, INT32_MAX,  INT32_MIN,
                            -2147483647};
  struct Kind {
    int32_t type, decimals;
    std::vector<int32_t> widths;
  };
  const Kind kinds[] = {
      {kTblInt, -1, {1, 2, 3, 5, 6, 10, 11, 16}},
      {kTblNum, -1, {1, 3, 11, 12, 32}},
      {kTblNum, 0, {4, 11}},
      {kTblNum, 2, {3, 4, 6, 14, 32}},
      {kTblNum, 5, {7, 17, 32}},
      {kTblNum, 20, {22, 32}},
      {kTblBin, -1, {1, 2, 4}},
  };
  for (const Kind& k : kinds)
    for (int32_t w : k.widths)
      for (int32_t v : values) {
        std::string what = "type " + std::to_string(k.type) + " width " + std::to_string(w) +
                           " decimals " + std::to_string(k.decimals) + " value " + std::to_string(v);
        int32_t want = 0;
        std::string cols = expected(k.type, w, k.decimals, v, want);
        TblItem it = item(k.type, w, k.decimals);
        TblEncoding e = tblEncoding(it, kRow);
        ASSERT_EQ(e.status, 0) << what;

        std::vector<char> row(kRow, '#');
        int32_t st = 99;
        tblEncodeInt(e, v, row.data(), st);
        EXPECT_EQ(st, want) << what;
        expectColumns(row, cols, w, what + " (whole number)");

        std::vector<char> old(kRow, '#');
        st = 99;
        TBLENC(it, static_cast<double>(v), CText(), 0, kRow, old, st);
        EXPECT_EQ(st, want) << what;
        expectColumns(old, cols, w, what + " (TBLENC)");
      }
}

TEST(ItemEncoding, RealsRoundAsPrintfDoes) {
  const double values[] = {0.5,  1.5,   2.5,    -0.5,   -1.5,    -0.0,     0.125,   0.375,
                           1e15, 1e16,  -1e17,  1e300,  1.0 / 3, 2.0 / 3,  -2.675,  123.456,
                           9.995, 99.5, 999.49, 0.0049, 1e-300,  4503599627370497.0};
  struct Kind {
    int32_t type, width, decimals;
  } kinds[] = {{kTblInt, 16, -1}, {kTblInt, 3, -1}, {kTblNum, 32, 0},  {kTblNum, 32, 2},
               {kTblNum, 32, 3},  {kTblNum, 8, 3},  {kTblNum, 32, 10}, {kTblBin, 4, -1},
               {kTblBin, 1, -1}};
  for (const Kind& k : kinds)
    for (double v : values) {
      std::string what = "type " + std::to_string(k.type) + " width " + std::to_string(k.width) +
                         " decimals " + std::to_string(k.decimals) + " value " + std::to_string(v);
      int32_t want = 0;
      std::string cols = expected(k.type, k.width, k.decimals, v, want);
      TblItem it = item(k.type, k.width, k.decimals);
      std::vector<char> row(kRow, '#');
      int32_t st = 99;
      tblEncode(tblEncoding(it, kRow), v, CText(), 0, row.data(), st);
      EXPECT_EQ(st, want) << what;
      expectColumns(row, cols, k.width, what);
    }
}

TEST(ItemEncoding, TextsAndItemsOutsideTheRow) {
  // Characters: blank-padded, cut at the width, NULs as blanks; the same as TBLENC's.
  const char* texts[] = {"", "A", "ABC", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh"};
  for (int32_t w : {1, 3, 8, 16, 31, 32, 33, 40})
    for (const char* t : texts) {
      std::string what = std::string("text '") + t + "' width " + std::to_string(w);
      TblItem it = item(kTblChar, w, -1);
      std::vector<char> row(kRow, '#');
      int32_t st = 99;
      tblEncodeText(tblEncoding(it, kRow), t, row.data(), st);
      EXPECT_EQ(st, 0) << what;
      std::string want = std::string(t).substr(0, static_cast<std::size_t>(w));
      want.resize(static_cast<std::size_t>(w), ' ');
      expectColumns(row, want, w, what);
      std::vector<char> old(kRow, '#');
      TBLENC(it, 0, Field::of(t), static_cast<int32_t>(std::strlen(t)), kRow, old, st);
      EXPECT_EQ(old, row) << what;
    }
  std::string withNul("A\0B", 3);
  std::vector<char> row(kRow, '#');
  int32_t st = 99;
  tblEncodeText(tblEncoding(item(kTblChar, 4, -1), kRow), withNul, row.data(), st);
  expectColumns(row, "A B ", 4, "a NUL");
  std::string nuls("\0BCDEFGHI\0KLMNOPQ\0ST", 20);
  for (int32_t w : {20, 24, 40}) {
    std::vector<char> r1(kRow, '#'), r2(kRow, '#');
    tblEncodeText(tblEncoding(item(kTblChar, w, -1), kRow), nuls, r1.data(), st);
    std::string want = " BCDEFGHI KLMNOPQ ST";
    want.resize(static_cast<std::size_t>(w), ' ');
    expectColumns(r1, want, w, "NULs in a long text");
    TBLENC(item(kTblChar, w, -1), 0, CText(nuls.data(), nuls.size()), 20, kRow, r2, st);
    EXPECT_EQ(r1, r2);
  }

  // A whole number into a character item: the columns blank, as TBLENC with no text gives.
  {
    std::vector<char> r1(kRow, '#'), r2(kRow, '#');
    tblEncodeInt(tblEncoding(item(kTblChar, 6, -1), kRow), 42, r1.data(), st);
    EXPECT_EQ(st, 0);
    expectColumns(r1, "      ", 6, "a number into characters");
    TBLENC(item(kTblChar, 6, -1), 42, CText(), 0, kRow, r2, st);
    EXPECT_EQ(r1, r2);
  }

  // An item beyond the row, of a bad width or type: -1 and nothing written, whatever the value.
  for (TblItem it : {item(kTblInt, 5, -1), item(kTblBin, 3, -1), item(kTblInt, 17, -1), item(99, 4, -1)}) {
    if (it.width == 5) it.start = kRow - 3;
    TblEncoding e = tblEncoding(it, kRow);
    EXPECT_EQ(e.status, -1);
    std::vector<char> r(kRow, '#');
    st = 99;
    tblEncodeInt(e, 12, r.data(), st);
    EXPECT_EQ(st, -1);
    tblEncodeText(e, "X", r.data(), st);
    EXPECT_EQ(st, -1);
    TBLENC(it, 12, CText(), 0, kRow, r, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(r, std::vector<char>(kRow, '#'));
  }
}

// Decoding numeric items: every text gives strtod's value of the field without its blanks (the
// sign of zero included), and status -2 where strtod does not take the whole field.
TEST(ItemDecoding, NumbersReadAsStrtodReadsThem) {
  const char* texts[] = {"42",        "   42",          "42   ",          "  -7  ",          "0",
                         "-0",        "000123",         "999999999999999", "-999999999999999",
                         "9999999999999999", "12345678901234567890", "-12345678901234567890",
                         "1.5",       "-0.25",          "1e3",             "+3",              "0x10",
                         "-",         "4-2",            "12a",             "1 2",             ".5"};
  for (int32_t type : {kTblInt, kTblNum}) {
    for (const char* text : texts) {
      // Int items are at most 16 wide, numbers 32: the texts padded to a width of their own.
      const std::size_t width = type == kTblInt ? 16 : 24;
      std::string field = text;
      if (field.size() > width) continue;
      field.resize(width, ' ');
      std::vector<char> row(kRow, '#');
      std::memcpy(row.data() + kStart - 1, field.data(), field.size());
      double v = 99;
      int32_t st = 99;
      tblItemValue(CText(row.data(), row.size()), kRow, item(type, static_cast<int32_t>(width), 2), v, st);
      std::string bare = field.substr(field.find_first_not_of(' '));
      bare = bare.substr(0, bare.find_last_not_of(' ') + 1);
      char* end = nullptr;
      double want = std::strtod(bare.c_str(), &end);
      std::string what = std::string("type ") + std::to_string(type) + " \"" + text + "\"";
      EXPECT_EQ(st, *end == '\0' ? 0 : -2) << what;
      EXPECT_EQ(v, want) << what;
      EXPECT_EQ(std::signbit(v), std::signbit(want)) << what;
    }
  }
}

TEST(ItemDecoding, BlankFieldIsZero) {
  std::vector<char> row(kRow, ' ');
  double v = 99;
  int32_t st = 99;
  tblItemValue(CText(row.data(), row.size()), kRow, item(kTblNum, 8, 2), v, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v, 0);
}
